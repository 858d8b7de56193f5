#pragma once

#include <string_view>

namespace quellmar::text {

enum class TrimSet {
  // U+0009 and the space separators (Zs).
  whitespaces,
  // whitespaces plus Zl, Zp, U+000A..U+000D and U+0085.
  whitespacesAndNewlines,
};

bool isInTrimSet(char32_t scalar, TrimSet set);

// `text` without its leading and trailing scalars of `set`; a view into `text`.
std::u16string_view trimmed(std::u16string_view text, TrimSet set);

}  // namespace quellmar::text
