#pragma once

#include <cstddef>
#include <string_view>

namespace quellmar::text {

// Comparisons that ignore the case of ASCII letters only. For needles made
// of ASCII letters other than k and s, and of digits, this is exactly a
// Unicode case-insensitive comparison (no other character folds to them).

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// The offset of the first occurrence of `needle` in `text` at or after
// `from`, or npos.
std::size_t findIgnoringAsciiCase(std::u16string_view text, std::u16string_view needle, std::size_t from = 0);

}  // namespace quellmar::text
