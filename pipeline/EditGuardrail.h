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

// The texts are canonically equal once lower-cased.
bool sameOnceLowerCased(std::u16string_view a, std::u16string_view b);

// The words differ only in their diacritics (punctuation and case aside).
bool isDiacriticOnlyChange(std::u16string_view a, std::u16string_view b);

// The words are the same but for their first two letters swapped.
bool swapsFirstTwoLetters(std::u16string_view a, std::u16string_view b);

// The Levenshtein distance between the two character sequences.
std::size_t editDistance(std::u16string_view a, std::u16string_view b);

// The scripts of the letters of `text`.
ScriptSet scripts(std::u16string_view text);

// ---- Rule classification ----

const CharacterSet& allowedMarks();
const CharacterSet& apostrophes();
const CharacterSet& listMarkers();
const CharacterSet& umlautLetters();
const CharacterSet& sentenceEndings();
const std::vector<std::u16string>& commaMarks();

// The kinds of correction `edit` (of `text`) makes; none when it is no
// correction. A returned set is never empty.
std::optional<RuleSet> rules(const TextEdit& edit, std::u16string_view text,
                             std::optional<CorrectionLanguage> language);

// The punctuation and symbol characters whose number of occurrences differs
// between the two strings.
CharacterSet changedMarks(std::u16string_view a, std::u16string_view b);

// Whether the edit at `start` makes a line begin with a list marker and a space.
bool opensListItem(std::size_t start, std::u16string_view original, std::u16string_view replacement,
                   std::u16string_view text);

// Punctuation between two number characters, as in "1,000" or "3.5".
bool hasNumberPunctuation(std::u16string_view string);

// Whether the edit touches punctuation inside a number, or exchanges one
// sentence ending for another.
bool touchesNumberOrSwapsEnding(const TextEdit& edit, std::u16string_view text);

// Whether the replacement is the original plus sentence endings, at the end
// of a line (`end` is the edit's end in `text`).
bool addsSentenceEnding(std::size_t end, std::u16string_view original, std::u16string_view replacement,
                        std::u16string_view text);

// `string` with ä, ö, ü and ß, in either case, written out in lower case.
std::u16string foldingUmlauts(std::u16string_view string);

// The number of characters of `string` that are umlaut letters.
std::size_t umlautCount(std::u16string_view string);

// Whether a sentence begins at `position` of `text`.
bool isSentenceStart(std::size_t position, std::u16string_view text);

// ---- Review ----

// An edit the review refused, as it judged it (after any cutting or joining).
struct Refusal {
  TextEdit edit;
  CorrectionRefusal reason;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

struct Review {
  std::vector<TextEdit> accepted;
  // Edits that were no correction, plus one when trailing words were cut off.
  int noCorrectionCount = 0;
  std::vector<Refusal> refusals;  // in the order made
  friend bool operator==(const Review&, const Review&) = default;
};

// Keeps the edits of one chunk (ascending, not overlapping, ranges in `text`)
// that make only `allowed` kinds of correction and touch neither protected
// text nor a word the user taught the dictionary; explains every refusal.
// An edit refused whole that changes words apart is judged word by word, so
// that its sound fixes are kept and only the others refused.
Review review(std::span<const TextEdit> edits, std::u16string_view text, const RuleSet& allowed,
              std::span<const text::Range> protectedRanges, std::optional<CorrectionLanguage> language);

// Whether `reply` came back in capitals that `source` does not have.
bool isShouting(std::u16string_view reply, std::u16string_view source);

// `source` with the real fixes of a capitalised `reply` applied in lower
// case; none without a language, without a real fix, or when a fixed word
// is unknown.
std::optional<std::u16string> removingCapitals(std::u16string_view reply, std::u16string_view source,
                                               std::optional<CorrectionLanguage> language);

// The edits without words appended after the end of `text` by the last one;
// none when there is nothing to cut.
std::optional<std::vector<TextEdit>> cutTrailingAdditions(std::span<const TextEdit> edits,
                                                          std::u16string_view text);

struct JoinedLetterMoves {
  std::vector<TextEdit> edits;
  std::vector<text::Range> joinedRanges;
};

// Joins neighbouring edits, separated by whitespace, where one takes away
// as many characters as the other adds: a letter moved across a space.
JoinedLetterMoves joinLetterMoves(std::span<const TextEdit> edits, std::u16string_view text);

// A joined letter move with the original's letters re-spaced like the
// replacement, and the letter edits left on that text.
struct RespacedLetterMove {
  std::u16string text;
  std::vector<TextEdit> letterEdits;
};

std::optional<RespacedLetterMove> splitLetterMove(const TextEdit& edit, std::u16string_view text);

// A run of non-whitespace (possibly empty at the start) and the whitespace after it.
struct WordAndGap {
  std::u16string_view word;
  std::u16string_view gap;
  friend bool operator==(const WordAndGap&, const WordAndGap&) = default;
};

// Views into `string`.
std::vector<WordAndGap> wordsAndGaps(std::u16string_view string);

// Whether a word of the edit's original is one the user taught the dictionary.
bool touchesLearnedWord(std::u16string_view original);

// Whether the edit overlaps a protected range or begins strictly inside one.
bool touchesProtectedRange(const TextEdit& edit, std::span<const text::Range> protectedRanges);

// The words of two or more letters of `text`, protected text left out.
std::vector<std::u16string> letterWords(std::u16string_view text);

}  // namespace quellmar::EditGuardrail
