#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"

namespace quellmar::text {

// Character-wise views and filters. A predicate takes one character (a
// std::u16string_view) and answers for it.

// Predicates of the character classes, for the filters below.
namespace is {
inline constexpr auto whitespace = [](std::u16string_view c) { return isWhitespace(c); };
inline constexpr auto letter = [](std::u16string_view c) { return isLetter(c); };
inline constexpr auto number = [](std::u16string_view c) { return isNumber(c); };
inline constexpr auto punctuation = [](std::u16string_view c) { return isPunctuation(c); };
inline constexpr auto lineBreak = [](std::u16string_view c) { return isLineBreak(c); };
inline constexpr auto letterOrNumber = [](std::u16string_view c) { return isLetter(c) || isNumber(c); };
inline constexpr auto punctuationOrSymbol = [](std::u16string_view c) { return isPunctuation(c) || isSymbol(c); };
}  // namespace is

// The characters of `text`, each a view into it.
std::vector<std::u16string_view> characters(std::u16string_view text);

// `text` with only the characters for which `keep` holds.
template <typename Predicate>
std::u16string keepingCharacters(std::u16string_view text, Predicate&& keep) {
  std::u16string kept;
  kept.reserve(text.size());
  for (Range character : graphemeRanges(text)) {
    const std::u16string_view c = slice(text, character);
    if (keep(c)) kept += c;
  }
  return kept;
}

// `text` without the characters for which `drop` holds.
template <typename Predicate>
std::u16string removingCharacters(std::u16string_view text, Predicate&& drop) {
  return keepingCharacters(text, [&](std::u16string_view c) { return !drop(c); });
}

template <typename Predicate>
std::size_t countCharacters(std::u16string_view text, Predicate&& counts) {
  std::size_t count = 0;
  for (Range character : graphemeRanges(text)) count += counts(slice(text, character)) ? 1 : 0;
  return count;
}

template <typename Predicate>
bool anyCharacter(std::u16string_view text, Predicate&& holds) {
  for (Range character : graphemeRanges(text)) {
    if (holds(slice(text, character))) return true;
  }
  return false;
}

// True for an empty text.
template <typename Predicate>
bool allCharacters(std::u16string_view text, Predicate&& holds) {
  return !anyCharacter(text, [&](std::u16string_view c) { return !holds(c); });
}

// The pieces of `text` between runs of whitespace characters, empty pieces
// dropped; views into `text`.
std::vector<std::u16string_view> splitAtWhitespace(std::u16string_view text);

}  // namespace quellmar::text
