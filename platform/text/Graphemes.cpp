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

bool isAscii(std::u16string_view text) {
  for (char16_t unit : text)
    if (unit >= 0x80) return false;
  return true;
}

// Calls `visit` with every boundary of `text` in ascending order; `visit`
// returns false to stop.
template <typename Visit>
void forEachBoundary(std::u16string_view text, Visit&& visit) {
  if (text.empty()) {
    visit(std::size_t{0});
    return;
  }
  // In ASCII every position is a boundary but the one inside CR LF.
  if (isAscii(text)) {
    for (std::size_t b = 0; b <= text.size(); ++b) {
      if (b > 0 && b < text.size() && text[b - 1] == u'\r' && text[b] == u'\n') continue;
      if (!visit(b)) return;
    }
    return;
  }
  detail::walkBoundaries(characterIterator(), text, std::forward<Visit>(visit));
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
