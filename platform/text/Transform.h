#pragma once

#include <string>
#include <string_view>

namespace quellmar::text {

// Canonical equivalence (NFC on both sides).
bool canonicallyEqual(std::u16string_view a, std::u16string_view b);
std::u16string nfc(std::u16string_view text);
std::u16string nfd(std::u16string_view text);

// Default Unicode case mappings (root locale; never the process locale).
std::u16string lowercased(std::u16string_view text);
std::u16string uppercased(std::u16string_view text);
// Every word's first letter upper case, the rest lower case.
std::u16string capitalized(std::u16string_view text);
// The first character upper case (it may grow: "ß" gives "SS"), the rest unchanged.
std::u16string withFirstCharacterUppercased(std::u16string_view text);

enum class Folding { diacritics, caseAndDiacritics };

// Folding for comparisons: diacritics removed (canonical decomposition with
// the non-spacing marks dropped), and for caseAndDiacritics also case-folded.
// The result is in NFC.
std::u16string folded(std::u16string_view text, Folding folding);

}  // namespace quellmar::text
