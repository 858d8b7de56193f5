#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text/Range.h"

namespace quellmar {

// One replacement in a text. `range` holds UTF-16 offsets on character
// boundaries of the text the edit was made for; an empty range is an
// insertion at its start.
struct TextEdit {
  text::Range range;
  std::u16string original;     // the text's characters in `range` when the edit was made
  std::u16string replacement;  // empty for a deletion

  // Same range; `original` and `replacement` canonically equivalent.
  friend bool operator==(const TextEdit& a, const TextEdit& b);

  // `text` with every edit applied, from the largest start backwards (a
  // stable sort, so edits with the same start keep their list order).
  // Ranges refer to `text` as given and are never adjusted; the edits must
  // not overlap. Throws TextEditMismatch, before changing anything, when a
  // range does not lie within `text`.
  static std::u16string apply(std::span<const TextEdit> edits, std::u16string_view text);
};

// Edits applied to a text they were not made for: one of their ranges lies
// beyond its end (or is reversed).
class TextEditMismatch : public std::runtime_error {
 public:
  TextEditMismatch(text::Range range, std::size_t textLength);
};

}  // namespace quellmar
