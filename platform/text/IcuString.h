#pragma once

// Private to platform/text: ICU views of our strings.

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace quellmar::text::detail {

// A read-only ICU alias of `text`; valid while `text` is.
inline icu::UnicodeString alias(std::u16string_view text) {
  return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

inline std::u16string toU16(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

}  // namespace quellmar::text::detail
