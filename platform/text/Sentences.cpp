/*
 * Cuts the part of a text inside a given range into sentences, walking this thread's ICU sentence
 * iterator from the boundary at or before the range's start.
 */
#include "platform/text/Sentences.h"

#include <algorithm>

#include "platform/text/BreakWalk.h"

namespace quellmar::text {

std::vector<Range> sentenceRanges(std::u16string_view text, Range within) {
  within.end = std::min(within.end, text.size());
  if (within.start >= within.end) return {};

  std::vector<Range> out;
  icu::BreakIterator& sentences = detail::threadIterator<&icu::BreakIterator::createSentenceInstance>();
  detail::withText(sentences, text, [&](icu::BreakIterator& iterator) {
    // preceding() looks strictly before its argument, so the + 1 lets a boundary exactly at
    // within.start count. It also places the iterator there for next().
    int32_t start = iterator.preceding(static_cast<int32_t>(within.start) + 1);
    if (start == icu::BreakIterator::DONE) start = 0;
    while (static_cast<std::size_t>(start) < within.end) {
      const int32_t end = iterator.next();
      if (end == icu::BreakIterator::DONE) break;
      const Range cut{std::max(static_cast<std::size_t>(start), within.start),
                      std::min(static_cast<std::size_t>(end), within.end)};
      if (!cut.empty()) out.push_back(cut);
      start = end;
    }
  });
  return out;
}

}  // namespace quellmar::text
