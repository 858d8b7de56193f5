#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellmar {

// Pieces of the Markdown problem reports. Lengths count characters
// (grapheme clusters).

// The first non-empty line of `text`, trimmed of tabs and spaces; a line of
// more than `limit` characters is cut to `limit`, trimmed again and ends in
// "…". Empty when `text` has no non-empty line.
std::u16string firstLine(std::u16string_view text, std::size_t limit);

// `text` in a fenced code block with the information string "text"; the
// fence is one backtick longer than the longest run in `text`, at least three.
std::u16string codeFence(std::u16string_view text);

// `text` cut to its first 1500 characters, followed by "\n[…]", when longer.
std::u16string cutLongText(std::u16string_view text);

}  // namespace quellmar
