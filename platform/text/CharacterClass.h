#pragma once

#include <string_view>

namespace quellmar::text {

// Character classes. A character's class is that of its first Unicode
// scalar; the string overloads take one character (or any text, of which
// the first scalar counts) and are false for an empty string.

bool isWhitespace(char32_t scalar);    // White_Space property
bool isLetter(char32_t scalar);        // Alphabetic
bool isNumber(char32_t scalar);        // any numeric type
bool isPunctuation(char32_t scalar);   // Pc Pd Ps Pe Pi Pf Po
bool isSymbol(char32_t scalar);        // Sm Sc Sk So
bool isLowercase(char32_t scalar);     // Lowercase
bool isUppercase(char32_t scalar);     // Uppercase
bool isLineBreak(char32_t scalar);     // U+000A..U+000D, U+0085, U+2028, U+2029
bool isControl(char32_t scalar);       // Cc
bool isEmoji(char32_t scalar);         // Emoji
bool isEmojiPresentation(char32_t scalar);  // Emoji_Presentation

bool isWhitespace(std::u16string_view character);
bool isLetter(std::u16string_view character);
bool isNumber(std::u16string_view character);
bool isPunctuation(std::u16string_view character);
bool isSymbol(std::u16string_view character);
bool isLowercase(std::u16string_view character);
bool isUppercase(std::u16string_view character);
bool isLineBreak(std::u16string_view character);

// Letter case of a whole character: for one scalar its Lowercase (Uppercase)
// property; for several, whether it is cased and lower-casing (upper-casing)
// leaves it unchanged.
bool isLowercaseCharacter(std::u16string_view character);
bool isUppercaseCharacter(std::u16string_view character);

}  // namespace quellmar::text
