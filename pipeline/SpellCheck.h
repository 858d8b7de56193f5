#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "platform/spell/NearWords.h"

namespace quellmar {

// The one gateway to the system spell checker (platform::SpellChecker::shared()).
// Every operation may be called from any thread; each holds
// spellCheckerLock() only around its own calls into the checker and never
// calls another operation while holding it.

// The process-wide lock around every call into the spell checker; never
// destroyed.
std::mutex& spellCheckerLock();

// The checker's name for the language: its ISO 639-1 code when offered as
// such, else the first offered name that starts with the code and "_"
// ("pt_BR" for Portuguese), else none. Asks the checker afresh every time.
std::optional<std::string> spellCheckerLanguage(CorrectionLanguage language);

// Whether the checker accepts the word in one of its forms: as typed, in
// lower case and capitalised (a word in capitals is not tried as typed).
// The word is not trimmed: a form of several words needs all of them known.
bool isKnownWord(std::u16string_view word, CorrectionLanguage language);

// Whether the word, in one of isKnownWord's forms, is in the checker's
// lighter word list of the language (SpellChecker::isListedWord), which
// loads no dictionary: for the words of a language not corrected.
bool isListedWord(std::u16string_view word, CorrectionLanguage language);

// Whether the checker accepts the word exactly as written and taken whole,
// hyphens and apostrophes included (Hunspell's own rules still accept a
// lower-case entry capitalised or in capitals).
bool isKnownAsWritten(std::u16string_view word, CorrectionLanguage language);

// The spell checker's corrections for the word, best first; none when the
// language is not offered.
std::vector<std::u16string> spellingSuggestions(std::u16string_view word, CorrectionLanguage language);

// Those of spellingSuggestions' corrections that come from the language's
// word counts, found without the slower search of the whole dictionary, and
// how common the commonest word near enough that they leave out is
// (SpellChecker::commonWordSuggestions).
platform::NearWords commonWordSuggestions(std::u16string_view word, CorrectionLanguage language);

// How common the word is in everyday text of the language, in the likeliest
// of its forms (as written; a word with a capital also in lower case and
// capitalised): occurrences per million words; 0 for a rare word or a
// language without word counts.
double wordFrequency(std::u16string_view word, CorrectionLanguage language);

// Lets the checker free the language's dictionary (its next use loads it
// again); nothing when the language is not offered.
void unloadDictionary(CorrectionLanguage language);

// Whether the word, trimmed, is among the user's learned words as written,
// in lower case or capitalised.
bool hasLearnedWord(std::u16string_view word);

// The share of the text's whitespace-separated pieces holding a letter that
// isKnownWord accepts, punctuation included; none when the language is not
// offered or no piece holds a letter.
std::optional<double> knownWordFraction(std::u16string_view text, CorrectionLanguage language);

// Teaches the trimmed word to the system dictionary (learned), or takes back
// each of its forms that hasLearnedWord accepts (as written, lower-cased,
// capitalised); an empty trimmed word does nothing. False when the change
// could not be saved and holds only until quit, or the word cannot be kept
// (the checker logs why).
bool setLearned(bool learned, std::u16string_view word);

// The string without its leading and trailing characters that are neither
// letters nor numbers.
std::u16string trimmingNonAlphanumerics(std::u16string_view string);

}  // namespace quellmar
