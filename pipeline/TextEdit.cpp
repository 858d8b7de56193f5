#include "pipeline/TextEdit.h"

#include <algorithm>
#include <vector>

#include "platform/text/Transform.h"

namespace quellmar {

bool operator==(const TextEdit& a, const TextEdit& b) {
  return a.range == b.range && text::canonicallyEqual(a.original, b.original) &&
         text::canonicallyEqual(a.replacement, b.replacement);
}

std::u16string TextEdit::apply(std::span<const TextEdit> edits, std::u16string_view text) {
  std::vector<const TextEdit*> order;
  order.reserve(edits.size());
  for (const TextEdit& edit : edits) order.push_back(&edit);
  std::stable_sort(order.begin(), order.end(),
                   [](const TextEdit* a, const TextEdit* b) { return a->range.start > b->range.start; });

  std::u16string result(text);
  for (const TextEdit* edit : order) result.replace(edit->range.start, edit->range.length(), edit->replacement);
  return result;
}

}  // namespace quellmar
