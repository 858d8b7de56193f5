/*
 * Translates positions in a field's old text to its new text. Both translations take the edits by
 * value, sort that copy and walk it with a running shift, the net growth of the edits passed so
 * far.
 */
#include "desktop/FieldEdit.h"

#include <algorithm>

namespace quellmar::desktop {

namespace {

std::int64_t unitCount(const std::u16string& text) { return static_cast<std::int64_t>(text.size()); }

}  // namespace

void FieldEdit::sortByLocation(std::vector<FieldEdit>& edits) {
  std::ranges::stable_sort(edits, {}, [](const FieldEdit& edit) { return edit.range.location; });
}

std::vector<TextRange> FieldEdit::changedRanges(std::vector<FieldEdit> edits) {
  sortByLocation(edits);
  std::vector<TextRange> ranges;
  std::int64_t shift = 0;
  for (const auto& edit : edits) {
    const auto inserted = unitCount(edit.replacement);
    if (inserted > 0) ranges.push_back({edit.range.location + shift, inserted});
    // Replacing {0, 2} by "abc" shifts later edits by 1, so a one-unit replacement at 5 is
    // reported at 6.
    shift += inserted - edit.range.length;
  }
  return ranges;
}

std::int64_t FieldEdit::mapOffset(std::int64_t offset, std::vector<FieldEdit> edits) {
  sortByLocation(edits);
  std::int64_t shift = 0;
  for (const auto& edit : edits) {
    if (edit.range.location >= offset) break;
    // With {3, 2} replaced by four units, offset 3 stays 3, while 4 and 5 both become 7.
    if (offset < edit.range.end()) return edit.range.location + shift + unitCount(edit.replacement);
    shift += unitCount(edit.replacement) - edit.range.length;
  }
  return offset + shift;
}

}  // namespace quellmar::desktop
