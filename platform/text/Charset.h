#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmar::text {

// `text` in the character set `charset` names ("UTF-8", "ISO8859-1",
// "KOI8-R", ...; ICU's names and aliases, compared loosely); none when the
// set is unknown or cannot hold one of the text's characters.
std::optional<std::string> encoded(std::u16string_view text, std::string_view charset);

// `bytes` read in the character set `charset` names; none when the set is
// unknown or the bytes are not valid in it.
std::optional<std::u16string> decoded(std::string_view bytes, std::string_view charset);

}  // namespace quellmar::text
