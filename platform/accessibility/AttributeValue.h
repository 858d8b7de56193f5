#pragma once

#include "platform/accessibility/AccessibleElement.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quellmar::platform {

// Screen geometry, in pixels of the global top-left-origin space.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A location and a length in UTF-16 units, both signed, as the
// accessibility attributes exchange them (a negative value is possible and
// means the range does not fit anything).
struct TextRange {
  std::int64_t location = 0;
  std::int64_t length = 0;
  std::int64_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What an attribute holds. Readers check the alternative they expect and
// treat any other as missing.
using AttributeValue = std::variant<std::u16string, TextRange, Point, Size, Rect, AccessibleElement,
                                    std::vector<AccessibleElement>, std::int64_t, bool>;

}  // namespace quellmar::platform
