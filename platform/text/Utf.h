#pragma once

#include <string>
#include <string_view>

namespace quellmar::text {

// UTF-8 to UTF-16; ill-formed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view utf8);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);

// Whether `text` is well-formed UTF-16: no unpaired surrogate.
bool isWellFormed(std::u16string_view text);

// The first Unicode scalar of `text` (an unpaired surrogate stands for
// itself); U+0000 for an empty text.
char32_t firstScalar(std::u16string_view text);

// The number of Unicode scalars of `text` (an unpaired surrogate counts as one).
std::size_t scalarCount(std::u16string_view text);

// The last Unicode scalar of `text`; U+0000 for an empty text.
char32_t lastScalar(std::u16string_view text);

}  // namespace quellmar::text
