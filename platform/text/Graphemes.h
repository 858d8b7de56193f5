#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar::text {

// Characters are extended grapheme clusters (a CR LF pair is one character).

// Every character boundary of `text` as UTF-16 offsets, 0 and text.size()
// included (a single 0 for an empty text).
std::vector<std::size_t> graphemeBoundaries(std::u16string_view text);

// The range of every character of `text`, in order.
std::vector<Range> graphemeRanges(std::u16string_view text);

// The number of characters of `text`.
std::size_t graphemeCount(std::u16string_view text);

// Whether `offset` lies on a character boundary of `text`.
bool isGraphemeBoundary(std::u16string_view text, std::size_t offset);

// The UTF-16 offset just after the first `count` characters of `text`
// (text.size() when it has fewer).
std::size_t offsetAfterGraphemes(std::u16string_view text, std::size_t count);

// The character that ends at `offset` (a boundary of `text`); empty at the
// start. Looks only near `offset`, however long the text.
std::u16string_view characterBefore(std::u16string_view text, std::size_t offset);

// The character that starts at `offset` (a boundary of `text`); empty at the end.
std::u16string_view characterAfter(std::u16string_view text, std::size_t offset);

}  // namespace quellmar::text
