/*
 * Converts between UTF-8 and UTF-16 with ICU and answers simple questions about the scalars of a
 * UTF-16 text.
 */
#include "platform/text/Utf.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace quellmar::text {

namespace {
constexpr UChar32 kReplacement = 0xFFFD;
}

std::u16string fromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Large enough for any input: a UTF-8 byte yields at most one UTF-16 unit, and four-byte
  // sequences yield two.
  std::u16string out(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), kReplacement, nullptr, &status);
  // A failed conversion gives an empty string.
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  if (utf16.empty()) return {};
  // A unit needs at most three bytes, as does U+FFFD; a surrogate pair needs four for its two
  // units.
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                     static_cast<int32_t>(utf16.size()), kReplacement, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

bool isWellFormed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    // U16_NEXT joins proper pairs, so a surrogate that is left here is unpaired.
    if (U_IS_SURROGATE(c)) return false;
  }
  return true;
}

char32_t firstScalar(std::u16string_view text) {
  if (text.empty()) return 0;
  std::size_t i = 0;
  UChar32 c;
  U16_NEXT(text.data(), i, text.size(), c);
  return static_cast<char32_t>(c);
}

std::size_t scalarCount(std::u16string_view text) {
  return static_cast<std::size_t>(u_countChar32(text.data(), static_cast<int32_t>(text.size())));
}

char32_t lastScalar(std::u16string_view text) {
  if (text.empty()) return 0;
  std::size_t i = text.size();
  UChar32 c;
  U16_PREV(text.data(), 0, i, c);
  return static_cast<char32_t>(c);
}

}  // namespace quellmar::text
