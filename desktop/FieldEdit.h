#pragma once

#include "platform/accessibility/AttributeValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quellmar::desktop {

using platform::TextRange;

// One replacement in field coordinates: a range of UTF-16 units of the
// field's old text and the text that takes its place. The edits of one write
// are ranges of the same old text and do not overlap; their order does not
// matter, every operation sorts them.
struct FieldEdit {
  TextRange range;
  std::u16string replacement;

  friend bool operator==(const FieldEdit&, const FieldEdit&) = default;

  // Sorts by ascending location; equal locations keep their given order.
  static void sortByLocation(std::vector<FieldEdit>& edits);

  // Where each non-empty replacement lies in the new text, in location order.
  static std::vector<TextRange> changedRanges(std::vector<FieldEdit> edits);

  // The offset of the new text that `offset` of the old text becomes: edits
  // at or after it do not move it, an offset inside a replaced range goes to
  // the end of its replacement.
  static std::int64_t mapOffset(std::int64_t offset, std::vector<FieldEdit> edits);
};

}  // namespace quellmar::desktop
