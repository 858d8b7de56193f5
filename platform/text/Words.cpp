/*
 * Collects the words of a text from the segments between ICU word boundaries.
 */
#include "platform/text/Words.h"

#include <unicode/ubrk.h>

#include "platform/text/BreakWalk.h"

namespace quellmar::text {

std::vector<Word> words(std::u16string_view text) {
  std::vector<Word> out;
  icu::BreakIterator& iterator = detail::threadIterator<&icu::BreakIterator::createWordInstance>();
  std::size_t previous = 0;
  detail::walkBoundaries(iterator, text, [&](std::size_t boundary) {
    if (boundary > previous) {
      // The status describes the segment ending at the iterator's current boundary, so it must be
      // read during the walk.
      const int32_t status = iterator.getRuleStatus();
      if (status >= UBRK_WORD_NUMBER && status < UBRK_WORD_NUMBER_LIMIT)
        out.push_back({{previous, boundary}, WordKind::number});
      else if (status >= UBRK_WORD_LETTER && status < UBRK_WORD_IDEO_LIMIT)
        out.push_back({{previous, boundary}, WordKind::letters});
    }
    // Moves on past skipped segments too, or the next word would include the space before it.
    previous = boundary;
    return true;
  });
  return out;
}

}  // namespace quellmar::text
