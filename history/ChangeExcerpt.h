#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/CorrectionHistory.h"
#include "platform/accessibility/AttributeValue.h"
#include "platform/text/Range.h"

namespace quellmar {

// Where a past correction changed its text, as UTF-16 ranges: of the text
// before, and of the text after. A deletion is an empty range (an
// insertion point) in the after text at the place the deleted text was, so
// that both excerpts show the same stretch.
struct ChangeRanges {
  std::vector<platform::TextRange> before;
  std::vector<platform::TextRange> after;
  friend bool operator==(const ChangeRanges&, const ChangeRanges&) = default;
};

// The word diff of the entry's before and after texts.
ChangeRanges changes(const CorrectionHistory::Entry& entry);

// A short stretch of a text around its changes, with "…" where it is cut.
struct Excerpt {
  std::u16string text;
  // The changes in `text`, as UTF-16 offsets on character boundaries,
  // ordered by start; an insertion point is empty.
  std::vector<text::Range> ranges;
  friend bool operator==(const Excerpt&, const Excerpt&) = default;
};

inline constexpr std::size_t excerptContext = 90;
inline constexpr std::size_t excerptWithoutChanges = 180;

// The stretch of `text` from 90 characters before its first change to 90
// after the furthest end of any, or its first 180 characters when there is
// no change. A range that reaches past the end of `text` is dropped; one
// whose ends fall inside a character widens to the whole character.
Excerpt changeExcerpt(std::u16string_view text, std::span<const platform::TextRange> ranges);

}  // namespace quellmar
