/*
 * Converts between UTF-16 and a named character set through ICU, strictly: what cannot be
 * converted gives none, not a substitute character. Each ICU conversion opens its own converter,
 * closed on every return path by its unique_ptr. Encoding to UTF-8 skips the converter and uses
 * toUtf8 after a surrogate check.
 */
#include "platform/text/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <memory>

#include "platform/text/Utf.h"

namespace quellmar::text {

namespace {

bool hasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    // U16_NEXT joins a valid pair into one code point and moves i past both units, so a surrogate
    // left in c has no partner.
    if (U_IS_SURROGATE(c)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> encoded(std::u16string_view text, std::string_view charset) {
  const std::string name(charset);
  // The comparison ignores case and hyphens, so "utf8" takes this branch too.
  if (ucnv_compareNames(name.c_str(), "UTF-8") == 0) {
    if (hasUnpairedSurrogate(text)) return std::nullopt;
    return toUtf8(text);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status), &ucnv_close);
  if (U_FAILURE(status) || !converter) return std::nullopt;
  // ICU's default callback would write a substitution character; STOP turns an unmappable
  // character into a failure status.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Sized for the worst case, then cut to the length ICU reports.
  std::string out(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get()))), '\0');
  const int32_t length = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> decoded(std::string_view bytes, std::string_view charset) {
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status), &ucnv_close);
  if (U_FAILURE(status) || !converter) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // A byte never gives more than two UTF-16 units.
  std::u16string out(2 * bytes.size() + 1, u'\0');
  // The spare unit leaves room for ICU's terminating NUL: 3 bytes get a buffer of 7 units.
  const int32_t length = ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace quellmar::text
