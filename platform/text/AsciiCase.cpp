/*
 * Compares UTF-16 text unit by unit with A to Z folded to lower case, for equality and for
 * substring search.
 */
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace quellmar::text {

namespace {
char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }
bool sameIgnoringAsciiCase(char16_t a, char16_t b) { return asciiLower(a) == asciiLower(b); }
}  // namespace

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, sameIgnoringAsciiCase);
}

std::size_t findIgnoringAsciiCase(std::u16string_view text, std::u16string_view needle, std::size_t from) {
  if (from > text.size()) return std::u16string_view::npos;
  const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                                 needle.end(), sameIgnoringAsciiCase);
  // std::search returns text.end() both for a miss and for an empty needle at the end; "ab" with
  // an empty needle from 2 gives 2, not npos.
  if (found == text.end() && !needle.empty()) return std::u16string_view::npos;
  return static_cast<std::size_t>(found - text.begin());
}

}  // namespace quellmar::text
