#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionRefusal.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/TextEdit.h"
#include "platform/text/Range.h"

// The checks a model's edits pass before they are kept: which kinds of
// correction an edit makes, and which edits of a chunk a language allows.
// Characters are grapheme clusters compared under canonical equivalence;
// lengths count characters, positions are UTF-16 offsets into the text.
namespace quellmar::EditGuardrail {

// Characters, each held in NFC so that canonically equal ones are one member.
using CharacterSet = std::set<std::u16string>;

// ---- Word changes ----

// Writing systems, decided by a letter's first scalar.
enum class Script { latin, greek, cyrillic, other };
using ScriptSet = std::set<Script>;

// The rules (only typos and grammar) that the changed words of two texts
// with the same number of words make; none when some changed word is neither.
std::optional<RuleSet> wordRules(std::u16string_view original, std::u16string_view replacement,
                                 std::optional<CorrectionLanguage> language);

// Whether some word at the same position starts upper-case in one text and
// not in the other (false when the word counts differ).
bool changesInitialCase(std::u16string_view original, std::u16string_view replacement);

// Two forms of one word family of the language.
bool isWordFamilyChange(std::u16string_view a, std::u16string_view b, CorrectionLanguage language);

// Two known words sharing a long enough beginning ("there" and "their").
bool isKnownStemChange(std::u16string_view a, std::u16string_view b, CorrectionLanguage language);

// Whether `b` fixes a typing mistake in `a`.
bool isTypoFix(std::u16string_view a, std::u16string_view b, std::optional<CorrectionLanguage> language);

// The words differ only in their diacritics (punctuation and case aside).
bool isDiacriticOnlyChange(std::u16string_view a, std::u16string_view b);

// The words are the same but for their first two letters swapped.
bool swapsFirstTwoLetters(std::u16string_view a, std::u16string_view b);

// The Levenshtein distance between the two character sequences.
std::size_t editDistance(std::u16string_view a, std::u16string_view b);

// The scripts of the letters of `text`.
ScriptSet scripts(std::u16string_view text);

}  // namespace quellmar::EditGuardrail
