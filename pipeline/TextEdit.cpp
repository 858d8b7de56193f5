/*
 * Compares edits up to canonical equivalence, and applies a list of them by checking every range,
 * ordering pointers to the edits and splicing a copy of the text.
 */
#include "pipeline/TextEdit.h"

#include <fmt/core.h>

#include <algorithm>
#include <vector>

#include "platform/text/Transform.h"

namespace quellmar {

bool operator==(const TextEdit& a, const TextEdit& b) {
  return a.range == b.range && text::canonicallyEqual(a.original, b.original) &&
         text::canonicallyEqual(a.replacement, b.replacement);
}

TextEditMismatch::TextEditMismatch(text::Range range, std::size_t textLength)
    : std::runtime_error(fmt::format("the edits do not belong to the text: an edit of {}..{} in a text of {} units",
                                     range.start, range.end, textLength)) {}

std::u16string TextEdit::apply(std::span<const TextEdit> edits, std::u16string_view text) {
  std::vector<const TextEdit*> order;
  order.reserve(edits.size());
  for (const TextEdit& edit : edits) {
    if (edit.range.start > edit.range.end || edit.range.end > text.size())
      throw TextEditMismatch(edit.range, text.size());
    order.push_back(&edit);
  }
  // Working from the back keeps the earlier offsets valid: in "abcd", 3..4 to "" and then 1..2 to
  // "XY" gives "aXYc". Insertions "x" and "y", listed in that order at 0, give "yx", as the later
  // one lands in front.
  std::stable_sort(order.begin(), order.end(),
                   [](const TextEdit* a, const TextEdit* b) { return a->range.start > b->range.start; });

  std::u16string result(text);
  for (const TextEdit* edit : order) result.replace(edit->range.start, edit->range.length(), edit->replacement);
  return result;
}

}  // namespace quellmar
