#include "platform/text/Graphemes.h"

#include <utility>

#include "platform/text/BreakWalk.h"

namespace quellmar::text {

namespace {

icu::BreakIterator& characterIterator() {
  return detail::threadIterator<&icu::BreakIterator::createCharacterInstance>();
}

// Runs `use` with this thread's character iterator set on `text` (not empty).
template <typename Use>
void withIterator(std::u16string_view text, Use&& use) {
  detail::withText(characterIterator(), text, std::forward<Use>(use));
}

// Two ASCII characters other than CR LF always have a boundary between them,
// as does an ASCII character and the end of the text; ICU decides the rest.
bool asciiBoundaryAfter(std::u16string_view text, std::size_t offset) {
  if (text[offset] >= 0x80) return false;
  if (offset + 1 == text.size()) return true;
  return text[offset + 1] < 0x80 && !(text[offset] == u'\r' && text[offset + 1] == u'\n');
}

// Calls `visit` with every boundary of `text` in ascending order; `visit`
// returns false to stop.
template <typename Visit>
void forEachBoundary(std::u16string_view text, Visit&& visit) {
  if (!visit(std::size_t{0}) || text.empty()) return;
  // ASCII needs no iterator: it is set on the text at the first other character.
  std::size_t boundary = 0;
  while (boundary < text.size() && asciiBoundaryAfter(text, boundary)) {
    if (!visit(++boundary)) return;
  }
  if (boundary == text.size()) return;
  withIterator(text, [&](icu::BreakIterator& iterator) {
    while (boundary < text.size()) {
      if (asciiBoundaryAfter(text, boundary)) {
        ++boundary;
      } else {
        const int32_t next = iterator.following(static_cast<int32_t>(boundary));
        boundary = next == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(next);
      }
      if (!visit(boundary)) break;
    }
  });
}

}  // namespace

std::vector<std::size_t> graphemeBoundaries(std::u16string_view text) {
  std::vector<std::size_t> out;
  out.reserve(text.size() + 1);
  forEachBoundary(text, [&](std::size_t b) {
    out.push_back(b);
    return true;
  });
  return out;
}

std::vector<Range> graphemeRanges(std::u16string_view text) {
  std::vector<Range> out;
  out.reserve(text.size());
  std::size_t previous = 0;
  forEachBoundary(text, [&](std::size_t b) {
    if (b > previous) out.push_back({previous, b});
    previous = b;
    return true;
  });
  return out;
}

std::size_t graphemeCount(std::u16string_view text) {
  std::size_t count = 0;
  forEachBoundary(text, [&](std::size_t b) {
    if (b > 0) ++count;
    return true;
  });
  return count;
}

bool isGraphemeBoundary(std::u16string_view text, std::size_t offset) {
  if (offset == 0 || offset == text.size()) return true;
  if (offset > text.size()) return false;
  bool found = false;
  forEachBoundary(text, [&](std::size_t b) {
    if (b == offset) found = true;
    return b < offset;
  });
  return found;
}

std::size_t offsetAfterGraphemes(std::u16string_view text, std::size_t count) {
  std::size_t seen = 0;
  std::size_t result = text.size();
  if (count == 0) return 0;
  forEachBoundary(text, [&](std::size_t b) {
    if (b == 0) return true;
    if (++seen == count) {
      result = b;
      return false;
    }
    return true;
  });
  return result;
}

std::u16string_view characterBefore(std::u16string_view text, std::size_t offset) {
  if (offset == 0 || offset > text.size()) return {};
  std::size_t start = 0;
  withIterator(text, [&](icu::BreakIterator& iterator) {
    const int32_t b = iterator.preceding(static_cast<int32_t>(offset));
    if (b != icu::BreakIterator::DONE) start = static_cast<std::size_t>(b);
  });
  return text.substr(start, offset - start);
}

std::u16string_view characterAfter(std::u16string_view text, std::size_t offset) {
  if (offset >= text.size()) return {};
  std::size_t end = text.size();
  withIterator(text, [&](icu::BreakIterator& iterator) {
    const int32_t b = iterator.following(static_cast<int32_t>(offset));
    if (b != icu::BreakIterator::DONE) end = static_cast<std::size_t>(b);
  });
  return text.substr(offset, end - offset);
}

}  // namespace quellmar::text
