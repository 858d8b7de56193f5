#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::platform {

// A stretch [start, end) of an element's text, in UTF-16 units.
struct TextRun {
  std::int64_t start = 0;
  std::int64_t end = 0;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One object of an application's accessibility tree, as a plain value: two
// values are equal exactly when they name the same object.
//
// `application` is the application's unique name on the accessibility bus,
// empty for this process's own windows; `path` is the object's path there (or
// an identifier of our own for our windows). An element that is a `run` is a
// text run of the object at `path`: the static text between two embedded
// objects (an image, a paragraph) of a rich field, so that such a field has
// the text-and-image children a plain string is rebuilt from.
struct AccessibleElement {
  std::string application;
  std::string path;
  std::optional<TextRun> run;

  friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
};

}  // namespace quellmar::platform
