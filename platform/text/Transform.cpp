/*
 * Normalizes, case-maps and folds text through ICU, reading the input through an alias and
 * returning new strings. Comparison and folding build on the same normalization helper.
 */
#include "platform/text/Transform.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <stdexcept>

#include "platform/text/Graphemes.h"
#include "platform/text/IcuString.h"

namespace quellmar::text {

namespace {

// ICU owns the returned instance, so it must not be deleted.
const icu::Normalizer2& normalizer(UNormalization2Mode mode) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* made = icu::Normalizer2::getInstance(nullptr, "nfc", mode, status);
  if (U_FAILURE(status) || !made) throw std::runtime_error("ICU normalizer unavailable");
  return *made;
}

std::u16string normalized(std::u16string_view text, UNormalization2Mode mode) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = normalizer(mode).normalize(detail::alias(text), status);
  // A failed normalization gives the text back unchanged, whereas a missing normalizer throws.
  if (U_FAILURE(status)) return std::u16string(text);
  return detail::toU16(out);
}

}  // namespace

std::u16string nfc(std::u16string_view text) { return normalized(text, UNORM2_COMPOSE); }
std::u16string nfd(std::u16string_view text) { return normalized(text, UNORM2_DECOMPOSE); }

bool canonicallyEqual(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  return nfc(a) == nfc(b);
}

std::u16string lowercased(std::u16string_view text) {
  // ICU copies a read-only alias before changing it, so the caller's text is not written to.
  icu::UnicodeString s(detail::alias(text));
  s.toLower(icu::Locale::getRoot());
  return detail::toU16(s);
}

std::u16string uppercased(std::u16string_view text) {
  icu::UnicodeString s(detail::alias(text));
  s.toUpper(icu::Locale::getRoot());
  return detail::toU16(s);
}

std::u16string capitalized(std::u16string_view text) {
  icu::UnicodeString s(detail::alias(text));
  // Given no break iterator, ICU uses one of its own to find the words.
  s.toTitle(nullptr, icu::Locale::getRoot());
  return detail::toU16(s);
}

std::u16string withFirstCharacterUppercased(std::u16string_view text) {
  const std::size_t first = offsetAfterGraphemes(text, 1);
  return uppercased(text.substr(0, first)) + std::u16string(text.substr(first));
}

std::u16string folded(std::u16string_view text, Folding folding) {
  // Decomposing first splits a precomposed letter from its mark: "É" becomes "E" and U+0301, the
  // mark is dropped below, and case folding gives "e". The final NFC recomposes what was split but
  // kept.
  std::u16string decomposed = nfd(text);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < static_cast<int32_t>(decomposed.size());) {
    UChar32 c;
    U16_NEXT(decomposed.data(), i, static_cast<int32_t>(decomposed.size()), c);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
  }
  if (folding == Folding::caseAndDiacritics) kept.foldCase();
  return nfc(detail::toU16(kept));
}

}  // namespace quellmar::text
