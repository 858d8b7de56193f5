/*
 * Answers character-class questions, nearly all from ICU's property data. The scalar overloads
 * hold the actual tests, and the string overloads pass them the first scalar. The two
 * whole-character functions look at the full text instead, comparing it with its case mappings
 * when it has several scalars.
 */
#include "platform/text/CharacterClass.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar::text {

namespace {
// Gives one bit for the scalar's general category, so a single AND tests a whole group of
// categories.
int32_t categoryMask(char32_t scalar) { return U_GET_GC_MASK(static_cast<UChar32>(scalar)); }

bool isOneScalar(std::u16string_view c) {
  // U16_LENGTH is 2 above U+FFFF, so a surrogate pair is one scalar, while e followed by U+0301
  // has size 2 against length 1 and is not.
  return !c.empty() && static_cast<std::size_t>(U16_LENGTH(firstScalar(c))) == c.size();
}

// A character of several scalars is cased when a case mapping changes it.
bool keptBy(std::u16string_view c, std::u16string (*mapping)(std::u16string_view),
            std::u16string (*opposite)(std::u16string_view)) {
  // The second test rejects characters without case, which both mappings leave alone. For e with
  // U+0301, lower-casing changes nothing and upper-casing gives E with U+0301, so it counts as
  // lower case.
  return canonicallyEqual(mapping(c), c) && !canonicallyEqual(opposite(c), c);
}
}  // namespace

bool isWhitespace(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE); }
bool isLetter(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_ALPHABETIC); }
bool isNumber(char32_t scalar) {
  // Fractions and superscript digits have a numeric type too, so this accepts more than decimal
  // digits.
  return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool isPunctuation(char32_t scalar) { return (categoryMask(scalar) & U_GC_P_MASK) != 0; }
bool isSymbol(char32_t scalar) { return (categoryMask(scalar) & U_GC_S_MASK) != 0; }
bool isLowercase(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_LOWERCASE); }
bool isUppercase(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_UPPERCASE); }
bool isControl(char32_t scalar) { return u_charType(static_cast<UChar32>(scalar)) == U_CONTROL_CHAR; }
bool isEmoji(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EMOJI); }
bool isEmojiPresentation(char32_t scalar) {
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EMOJI_PRESENTATION);
}
bool isLineBreak(char32_t scalar) {
  return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isWhitespace(std::u16string_view c) { return !c.empty() && isWhitespace(firstScalar(c)); }
bool isLetter(std::u16string_view c) { return !c.empty() && isLetter(firstScalar(c)); }
bool isNumber(std::u16string_view c) { return !c.empty() && isNumber(firstScalar(c)); }
bool isPunctuation(std::u16string_view c) { return !c.empty() && isPunctuation(firstScalar(c)); }
bool isSymbol(std::u16string_view c) { return !c.empty() && isSymbol(firstScalar(c)); }
bool isLowercase(std::u16string_view c) { return !c.empty() && isLowercase(firstScalar(c)); }
bool isUppercase(std::u16string_view c) { return !c.empty() && isUppercase(firstScalar(c)); }
// A CR LF pair is one character and counts as a line break through its CR.
bool isLineBreak(std::u16string_view c) { return !c.empty() && isLineBreak(firstScalar(c)); }

bool isLowercaseCharacter(std::u16string_view c) {
  if (c.empty()) return false;
  // A single scalar goes by its property, which also covers those without a case mapping, such as
  // U+00AA.
  return isOneScalar(c) ? isLowercase(firstScalar(c)) : keptBy(c, lowercased, uppercased);
}

bool isUppercaseCharacter(std::u16string_view c) {
  if (c.empty()) return false;
  return isOneScalar(c) ? isUppercase(firstScalar(c)) : keptBy(c, uppercased, lowercased);
}

}  // namespace quellmar::text
