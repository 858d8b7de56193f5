/*
 * Pins exact diff results for chosen texts in five tables: word-level edits, added punctuation
 * split off, an edit cut at the words that stay, the minimal edit, and minimal edits line by line.
 * Each table has a case struct, a printer and a parameterised fixture, so each row runs as a test
 * under its own name. Offsets count UTF-16 units of the source. Ranges leave out their end, while
 * minimal edits give a location and a length.
 */
#include "pipeline/TextDiff.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/TestCaseName.h"
#include "TextEditPrinting.h"

namespace quellmar {
namespace {

struct DiffCase {
  const char* name;
  std::u16string from;
  std::u16string to;
  std::vector<TextEdit> expected;
};

// Without a printer GoogleTest would dump the raw bytes of the struct.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class TextDiffEdits : public testing::TestWithParam<DiffCase> {};

TEST_P(TextDiffEdits, GiveWordLevelEdits) {
  const DiffCase& c = GetParam();
  // TextEdit's own equality is used, which takes canonically equal texts as the same.
  EXPECT_EQ(TextDiff::edits(c.from, c.to), c.expected);
}

// Edits cover whole words or whitespace runs, so one added full stop replaces all of "tomorrow".
// As many words on both sides can give one edit each, as "one two" to "1 2" does, but a comma
// moving over the blank joins its neighbours, and "teh" against "the black" stays one edit. For
// "one two" to "two one" the tie rule keeps "two": "one " goes at [0, 4) and " one" comes in at 7.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextDiffEdits,
    testing::Values(
        DiffCase{"both empty", u"", u"", {}},
        DiffCase{"from empty", u"", u"abc", {{{0, 0}, u"", u"abc"}}},
        DiffCase{"to empty", u"abc", u"", {{{0, 3}, u"abc", u""}}},
        DiffCase{"equal", u"see  you\n", u"see  you\n", {}},
        DiffCase{"whitespace only and equal", u" \t ", u" \t ", {}},
        DiffCase{"changed word", u"teh meeting", u"the meeting", {{{0, 3}, u"teh", u"the"}}},
        DiffCase{"double space", u"hello  world", u"hello world", {{{5, 7}, u"  ", u" "}}},
        DiffCase{"added full stop", u"see you tomorrow", u"see you tomorrow.", {{{8, 16}, u"tomorrow", u"tomorrow."}}},
        DiffCase{"inserted word", u"a b", u"a x b", {{{2, 2}, u"", u"x "}}},
        DiffCase{"two words apart", u"one two", u"1 2", {{{0, 3}, u"one", u"1"}, {{4, 7}, u"two", u"2"}}},
        DiffCase{"moved comma joins", u"a ,b", u"a, b", {{{0, 4}, u"a ,b", u"a, b"}}},
        DiffCase{"swapped words take the tie rule", u"one two", u"two one",
                 {{{0, 4}, u"one ", u""}, {{7, 7}, u"", u" one"}}},
        DiffCase{"word count differs in gap", u"teh cat", u"the black cat", {{{0, 3}, u"teh", u"the black"}}},
        DiffCase{"leading insertion joins the word", u"teh", u" the", {{{0, 3}, u"teh", u" the"}}},
        DiffCase{"word and space change stay apart", u"teh  cat", u"the cat",
                 {{{0, 3}, u"teh", u"the"}, {{3, 5}, u"  ", u" "}}},
        DiffCase{"separated by a word", u"teh cat", u"the cat sat",
                 {{{0, 3}, u"teh", u"the"}, {{7, 7}, u"", u" sat"}}},
        DiffCase{"canonically equal words", u"caf\u00E9 ok", u"cafe\u0301 ok", {}},
        DiffCase{"combining mark changes the whole word", u"cafe ok", u"cafe\u0301 ok",
                 {{{0, 4}, u"cafe", u"cafe\u0301"}}},
        DiffCase{"CR LF is one whitespace character", u"a\r\nb", u"a\nb", {{{1, 3}, u"\r\n", u"\n"}}},
        DiffCase{"offsets count UTF-16 units", u"\U0001F600 teh \U0001F1E9\U0001F1EA", u"\U0001F600 the \U0001F1E9\U0001F1EA",
                 {{{3, 6}, u"teh", u"the"}}},
        DiffCase{"ZWJ emoji is one word character", u"hi \U0001F468\u200D\U0001F469 x",
                 u"hi \U0001F468\u200D\U0001F467 x", {{{3, 8}, u"\U0001F468\u200D\U0001F469", u"\U0001F468\u200D\U0001F467"}}}),
    [](const auto& info) { return caseName(info); });

struct SubEditCase {
  const char* name;
  std::u16string text;
  TextEdit edit;
  std::vector<TextEdit> expected;
};

void PrintTo(const SubEditCase& c, std::ostream* os) { *os << c.name; }

class TextDiffSubEdits : public testing::TestWithParam<SubEditCase> {};

TEST_P(TextDiffSubEdits, SplitAddedPunctuationFromTheWord) {
  const SubEditCase& c = GetParam();
  EXPECT_EQ(TextDiff::subEdits(c.edit, c.text), c.expected);
}

// An edit that cannot be split comes back as the only piece, so five of these six stand on both
// sides of their row.
const TextEdit helloToQuestion{{0, 5}, u"hello", u"\u00BFhello?"};
const TextEdit heloToQuestion{{0, 4}, u"helo", u"\u00BFhello"};
const TextEdit reallyToQuestion{{0, 8}, u"really?!", u"really?"};
const TextEdit insertion{{3, 3}, u"", u","};
const TextEdit deletion{{0, 4}, u"one ", u""};
const TextEdit onlyPunctuation{{0, 1}, u"x", u"!!"};

// If the word itself is unchanged, only the marks are inserted: "done" to "done," gives a comma at
// 9. A corrected word gives its replacement first and then the mark at its end. A leading mark on
// a corrected word stays joined: both pieces would start at 0, and edits with the same start apply
// in list order, so the replacement would land on text already shifted by the mark.
INSTANTIATE_TEST_SUITE_P(
    Edits, TextDiffSubEdits,
    testing::Values(
        SubEditCase{"added comma", u"I am done", {{5, 9}, u"done", u"done,"}, {{{9, 9}, u"", u","}}},
        SubEditCase{"corrected word and comma", u"teh cat", {{0, 3}, u"teh", u"the,"},
                    {{{0, 3}, u"teh", u"the"}, {{3, 3}, u"", u","}}},
        SubEditCase{"marks on both sides", u"hello", helloToQuestion,
                    {{{0, 0}, u"", u"\u00BF"}, {{5, 5}, u"", u"?"}}},
        SubEditCase{"leading mark and changed word", u"helo", heloToQuestion, {heloToQuestion}},
        SubEditCase{"old text ends in punctuation", u"really?!", reallyToQuestion, {reallyToQuestion}},
        SubEditCase{"insertion", u"one two", insertion, {insertion}},
        SubEditCase{"deletion", u"one two", deletion, {deletion}},
        SubEditCase{"nothing but punctuation", u"x", onlyPunctuation, {onlyPunctuation}},
        SubEditCase{"emoji is a symbol", u"ok", {{0, 2}, u"ok", u"ok\U0001F44D"}, {{{2, 2}, u"", u"\U0001F44D"}}}),
    [](const auto& info) { return caseName(info); });

// No text is needed here, as wordPieces works from the edit alone.
struct WordPiecesCase {
  const char* name;
  TextEdit edit;
  std::vector<TextEdit> expected;
};

void PrintTo(const WordPiecesCase& c, std::ostream* os) { *os << c.name; }

class TextDiffWordPieces : public testing::TestWithParam<WordPiecesCase> {};

TEST_P(TextDiffWordPieces, CutAnEditWhereItsWordsAndBlanksStay) {
  const WordPiecesCase& c = GetParam();
  EXPECT_EQ(TextDiff::wordPieces(c.edit), c.expected);
}

// At 10 in some text: "wrks  well , becuase" becomes "works well, because".
const TextEdit severalFixes{{10, 30}, u"wrks  well , becuase", u"works well, because"};
// One word against two leaves no word in place, so there is nowhere to cut.
const TextEdit split{{0, 4}, u"alot", u"a lot"};
// The blank between the words is gone as well, so nothing holds the two apart.
const TextEdit reworded{{0, 7}, u"teh cat", u"the-cat"};

// Positions inside the edit are shifted by its start. In the first row "becuase" begins 13 units
// into the original, and 10 + 13 gives [23, 30). The untouched "well", comma and last blank appear
// in no piece. An apostrophe inside a word does not cut it, so "l'hopital" is replaced whole.
INSTANTIATE_TEST_SUITE_P(
    Edits, TextDiffWordPieces,
    testing::Values(
        WordPiecesCase{"words fixed apart, a blank taken out before a comma", severalFixes,
                       {{{10, 16}, u"wrks  ", u"works "}, {{20, 21}, u" ", u""}, {{23, 30}, u"becuase", u"because"}}},
        WordPiecesCase{"one word into two stays whole", split, {split}},
        WordPiecesCase{"nothing stays", reworded, {reworded}},
        WordPiecesCase{"a word put in between two that stay", {{0, 7}, u"see you", u"see all you"},
                       {{{3, 3}, u"", u" all"}}},
        WordPiecesCase{"a word's inner marks stay with it", {{0, 11}, u"l'hopital x", u"l'hôpital y"},
                       {{{0, 9}, u"l'hopital", u"l'hôpital"}, {{10, 11}, u"x", u"y"}}}),
    [](const auto& info) { return caseName(info); });

struct MinimalEditCase {
  const char* name;
  std::u16string a;
  std::u16string b;
  std::optional<TextDiff::MinimalEdit> expected;
};

void PrintTo(const MinimalEditCase& c, std::ostream* os) { *os << c.name; }

class TextDiffMinimalEdit : public testing::TestWithParam<MinimalEditCase> {};

TEST_P(TextDiffMinimalEdit, ReplacesBetweenCommonPrefixAndSuffix) {
  const MinimalEditCase& c = GetParam();
  const auto found = TextDiff::minimalEdit(c.a, c.b);
  // Stops here if only one side has a value, so that the reads below never touch an empty
  // optional.
  ASSERT_EQ(found.has_value(), c.expected.has_value());
  if (!found) return;
  EXPECT_EQ(found->location, c.expected->location);
  EXPECT_EQ(found->length, c.expected->length);
  EXPECT_EQ(found->replacement, c.expected->replacement);
}

// The prefix is taken first and the suffix only from what is left. In "hello world" the prefix
// takes "hello " with its blank, so "there " goes in at 6 and not " there" at 5. From "aaa" to
// "aa" the prefix uses up the whole target, which leaves one unit to delete at 2. Both stop at
// whole characters: "e" becomes "e" with its accent, and CR LF is replaced as two units.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextDiffMinimalEdit,
    testing::Values(
        MinimalEditCase{"insertion", u"hello world", u"hello there world", TextDiff::MinimalEdit{6, 0, u"there "}},
        MinimalEditCase{"equal", u"same text", u"same text", std::nullopt},
        MinimalEditCase{"both empty", u"", u"", std::nullopt},
        MinimalEditCase{"canonically equal", u"caf\u00E9", u"cafe\u0301", std::nullopt},
        MinimalEditCase{"suffix bounded by prefix", u"aaa", u"aa", TextDiff::MinimalEdit{2, 1, u""}},
        MinimalEditCase{"emoji before change", u"\U0001F600 ab", u"\U0001F600 xb", TextDiff::MinimalEdit{3, 1, u"x"}},
        MinimalEditCase{"from empty", u"", u"abc", TextDiff::MinimalEdit{0, 0, u"abc"}},
        MinimalEditCase{"to empty", u"abc", u"", TextDiff::MinimalEdit{0, 3, u""}},
        MinimalEditCase{"whole characters", u"xe", u"xe\u0301", TextDiff::MinimalEdit{1, 1, u"e\u0301"}},
        MinimalEditCase{"CR LF is one character", u"a\r\nb", u"a\nb", TextDiff::MinimalEdit{1, 2, u"\n"}}),
    [](const auto& info) { return caseName(info); });

struct LineEditsCase {
  const char* name;
  std::u16string a;
  std::u16string b;
  std::vector<TextDiff::MinimalEdit> expected;
};

void PrintTo(const LineEditsCase& c, std::ostream* os) { *os << c.name; }

class TextDiffLineEdits : public testing::TestWithParam<LineEditsCase> {};

// Each edit stays inside its line, so that a field of paragraphs can take
// each in its own paragraph; the texts, edited, are each other.
TEST_P(TextDiffLineEdits, KeepsEachEditInsideItsLine) {
  const LineEditsCase& c = GetParam();
  const auto found = TextDiff::minimalEditsByLine(c.a, c.b);
  EXPECT_EQ(found, c.expected);
  std::u16string edited = c.a;
  // Applied from the last to the first, since locations count in the unedited text and a change of
  // length would shift those behind it.
  for (auto edit = found.rbegin(); edit != found.rend(); ++edit)
    edited.replace(edit->location, edit->length, edit->replacement);
  EXPECT_EQ(edited, c.b);
}

// Locations count from the start of the whole text, not of the line. The second line of the first
// row begins at 14 and first differs 5 units in, so its edit is at 19. Where the break itself
// goes, no edit can stay inside one line, and a single edit replaces it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextDiffLineEdits,
    testing::Values(
        LineEditsCase{"one in each line", u"The first one\nA second one", u"Teh frist one\nA secnod one",
                      {{1, 6, u"eh fri"}, {19, 2, u"no"}}},
        LineEditsCase{"a line left alone", u"same\nteh end", u"same\nthe end", {{6, 2, u"he"}}},
        LineEditsCase{"equal", u"a\nb", u"a\nb", {}},
        LineEditsCase{"an empty line filled", u"a\n\nc", u"a\nb\nc", {{2, 0, u"b"}}},
        LineEditsCase{"lines merged: one edit over the break", u"one\ntwo", u"one two", {{3, 1, u" "}}}),
    [](const auto& info) { return caseName(info); });

}  // namespace
}  // namespace quellmar
