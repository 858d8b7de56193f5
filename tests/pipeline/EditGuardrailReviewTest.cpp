/*
 * Runs lists of text edits through the guardrail's review and its helper steps, and checks which
 * edits come through, which are refused and why, and what is logged. A review cuts words added
 * past the end of the text, joins neighbouring edits that shift letters between words, and judges
 * the rest, splitting a mixed edit into pieces. Its result holds the accepted edits, a count of
 * non-corrections and the refusals. Where a test depends on the dictionary or the log, the fake
 * checker and the log capture must be in place before the review runs.
 */
#include <gtest/gtest.h>

#include "GuardrailTestSupport.h"
#include "pipeline/EditGuardrail.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/fake/FakeSpellChecker.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using R = CorrectionRule;
using K = CorrectionRefusal::Kind;
using Edits = std::vector<TextEdit>;
using Ranges = std::vector<text::Range>;
using Messages = std::vector<std::string>;

// These are compared with whole captured messages, so new wording in the guardrail must be
// repeated here. They hold no part of the edited text; a message that quoted it would fail the
// comparison.
const std::string kCut = "Cut off words the model added after the end of the text";
const std::string kNotACorrection = "Rejected an edit that was not a correction";
const std::string kProtected = "Rejected an edit inside protected text";
const std::string kLearned = "Rejected an edit to a word the user taught Quellmar";

TEST(Review, OfNoEditsIsEmptyAndSilent) {
  platform::LogCapture capture;
  EXPECT_EQ(reviewed({}, u"some text"), Review{});
  EXPECT_TRUE(capture.messages().empty());
}

TEST(TrailingAdditions, AreCutAtTheEndOfTheTextOnly) {
  const std::u16string text = u"see you";
  {
    platform::LogCapture capture;
    // The edit ends at 7, the length of the text, so the added words are cut. What is left puts
    // "you" for "you", which changes nothing: the edit vanishes, is counted once and is not listed
    // as a refusal.
    const Review result = reviewed({edit(4, 7, u"you", u"you soon, thanks!")}, text);
    EXPECT_EQ(result, (Review{{}, 1, {}}));
    EXPECT_EQ(capture.messages(), Messages{kCut});
  }
  {
    // Before the end of the text the edit is judged whole.
    platform::LogCapture capture;
    // The text now runs to 11, so 7 is no longer its end. The refusal carries the full edit with
    // its reason, and it is counted as well.
    const Review result = reviewed({edit(4, 7, u"you", u"you soon, thanks!")}, u"see you now");
    EXPECT_EQ(result.noCorrectionCount, 1);
    EXPECT_EQ(result.refusals, (std::vector<Refusal>{{edit(4, 7, u"you", u"you soon, thanks!"), K::notACorrection}}));
    EXPECT_EQ(capture.messages(), Messages{kNotACorrection});
  }
}

struct CutCase {
  const char* name;
  Edits edits;
  // An empty optional means there was nothing to cut; an empty list means a cut was made and no
  // edit survived it.
  std::optional<Edits> cut;
};

// GoogleTest finds this overload through the namespace of its argument and prints the case name on
// failure instead of the object's bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Cutting, KeepsWhatMatchesTheOriginal) {
  // The text has 7 characters, so an edit that ends at 7 reaches its end.
  EXPECT_EQ(cutTrailingAdditions(GetParam().edits, u"See you"), GetParam().cut);
}

// "yuo again" stands for one word, so one word stays and " again" goes, while the earlier edit of
// "See" passes through as it is. ". Thanks!" keeps its full stop; " Thanks!" has nothing to keep
// and leaves an empty list.
INSTANTIATE_TEST_SUITE_P(
    Edits, Cutting,
    testing::Values(CutCase{"no edits", {}, std::nullopt},
                    CutCase{"not at the end", {edit(0, 3, u"See", u"See you")}, std::nullopt},
                    CutCase{"insertion with a space", {edit(7, 7, u"", u" Thanks!")}, Edits{}},
                    CutCase{"full stop and words", {edit(7, 7, u"", u". Thanks!")}, Edits{edit(7, 7, u"", u".")}},
                    CutCase{"only punctuation added", {edit(4, 7, u"you", u"you!!")}, std::nullopt},
                    CutCase{"fixed word and more",
                            {edit(0, 3, u"See", u"see"), edit(4, 7, u"you", u"yuo again")},
                            Edits{edit(0, 3, u"See", u"see"), edit(4, 7, u"you", u"yuo")}},
                    CutCase{"shorter replacement", {edit(4, 7, u"you", u"y")}, std::nullopt}),
    [](const auto& info) { return caseName(info); });

TEST(LetterMoves, NeedWhitespaceBetweenAndCancellingLengths) {
  // In the first pair "cd" loses a letter and "ef" gains one, so the lengths cancel, but the comma
  // at 5 parts them. The second pair has just a blank between, yet one letter is lost and none
  // gained.
  const std::u16string text = u"ab cd,ef gh";
  // Separated by a comma, not whitespace.
  EXPECT_EQ(joinLetterMoves(Edits{edit(3, 5, u"cd", u"c"), edit(6, 8, u"ef", u"eff")}, text).joinedRanges, Ranges{});
  // Lengths that do not cancel.
  EXPECT_EQ(joinLetterMoves(Edits{edit(0, 2, u"ab", u"a"), edit(3, 5, u"cd", u"cd")}, text).joinedRanges, Ranges{});
  // Equal lengths move nothing.
  EXPECT_EQ(joinLetterMoves(Edits{edit(0, 2, u"ab", u"ba"), edit(3, 5, u"cd", u"dc")}, text).joinedRanges, Ranges{});
  // A single edit stays as it is.
  EXPECT_EQ(joinLetterMoves(Edits{edit(0, 2, u"ab", u"a")}, text).edits, Edits{edit(0, 2, u"ab", u"a")});
}

TEST(LetterMoves, SplitNeedsSeveralWordsOfTheSameLetters) {
  const std::u16string text = u"ab cd";
  EXPECT_FALSE(splitLetterMove(edit(0, 5, u"ab cd", u"abcd"), text));     // one word
  EXPECT_FALSE(splitLetterMove(edit(0, 5, u"ab cd", u"abc dx"), text));   // more letters
  // The c crosses the blank and the letters still read a, b, c, d, so this is a pure move: there
  // is a respaced text and no letter edit left to judge. An empty optional, as above, means the
  // edit is no letter move.
  const std::optional<RespacedLetterMove> same = splitLetterMove(edit(0, 5, u"ab cd", u"abc d"), text);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->text, u"abc d");
  EXPECT_TRUE(same->letterEdits.empty());
}

TEST(LetterMoves, ThatAreNoCorrectionAreRefusedAsMoved) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"cat", u"dog", u"bird", u"ox"});
  // The override refers to the checker, so it is declared after it and destroyed before it.
  platform::SharedSpellCheckerOverride fake(checker);
  platform::LogCapture capture;
  const std::u16string text = u"cat dog";
  // "cat" to "bird" gains a letter and "dog" to "ox" loses one, with a blank between, so the two
  // are joined into one edit from 0 to 7. The refusal names the joined edit, and it is counted and
  // logged once. The letters differ, and with all four words in the dictionary neither change
  // passes as a typo.
  const Review result = reviewed({edit(0, 3, u"cat", u"bird"), edit(4, 7, u"dog", u"ox")}, text);
  EXPECT_EQ(result, (Review{{}, 1, {{edit(0, 7, u"cat dog", u"bird ox"), K::lettersMoved}}}));
  EXPECT_EQ(capture.messages(), Messages{kNotACorrection});
}

// A leading blank has no word before it and is paired with an empty word; a last word with nothing
// after it gets an empty gap. Written one after another, the pairs give the text back.
TEST(WordsAndGaps, PairEachWordWithTheWhitespaceAfterIt) {
  using Pairs = std::vector<WordAndGap>;
  EXPECT_EQ(wordsAndGaps(u""), Pairs{});
  EXPECT_EQ(wordsAndGaps(u"ab"), (Pairs{{u"ab", u""}}));
  EXPECT_EQ(wordsAndGaps(u" a  b\n"), (Pairs{{u"", u" "}, {u"a", u"  "}, {u"b", u"\n"}}));
}

TEST(ProtectedText, RefusesEditsThatOverlapOrBeginInside) {
  const std::u16string text = u"see http://x.io now";
  // The end is exclusive: 4 is the first character of the link and 15 the blank after it.
  const Ranges link{{4, 15}};
  platform::LogCapture capture;
  // This changes nothing but the "S", yet its range covers the link, and that is enough for a
  // refusal.
  const TextEdit overlapping = edit(0, 15, u"see http://x.io", u"See http://x.io");
  const TextEdit inside = edit(8, 8, u"", u",");
  // An insertion at either border leaves the link in one piece, so this one and the next are
  // accepted, unlike the one at 8.
  const TextEdit atStart = edit(4, 4, u"", u",");
  const TextEdit atEnd = edit(15, 15, u"", u",");
  const Review result = reviewed({overlapping}, text, kAllRules, link);
  EXPECT_EQ(result.refusals, (std::vector<Refusal>{{overlapping, K::protectedText}}));
  EXPECT_EQ(reviewed({inside}, text, kAllRules, link).refusals, (std::vector<Refusal>{{inside, K::protectedText}}));
  EXPECT_EQ(reviewed({atStart}, text, kAllRules, link).accepted, Edits{atStart});
  EXPECT_EQ(reviewed({atEnd}, text, kAllRules, link).accepted, Edits{atEnd});
  // One capture spans the four reviews: the two refusals log a message each, the two accepted
  // edits log nothing.
  EXPECT_EQ(capture.messages(), (Messages{kProtected, kProtected}));
}

TEST(ProtectedText, TouchingIsOverlapOrAStartInside) {
  // The range holds positions 4 to 7. An edit that ends at 4 or starts at 8 merely borders on it,
  // and an insertion at 4 goes in front of it. The edits carry empty texts because positions alone
  // decide.
  const Ranges protectedRanges{{4, 8}};
  EXPECT_TRUE(touchesProtectedRange(edit(2, 5, u"", u""), protectedRanges));
  EXPECT_TRUE(touchesProtectedRange(edit(7, 9, u"", u""), protectedRanges));
  EXPECT_TRUE(touchesProtectedRange(edit(5, 5, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(4, 4, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(8, 8, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(0, 4, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(8, 9, u"", u""), protectedRanges));
  // An empty range has no inside, so it protects nothing, even at its own position.
  EXPECT_FALSE(touchesProtectedRange(edit(5, 5, u"", u""), Ranges{{5, 5}}));
}

TEST(LearnedWords, AreLeftAloneUnlessInsideAnAcceptedPiece) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"the", u"cat"});
  checker.addLearnedWords({u"Zorb"});
  platform::SharedSpellCheckerOverride fake(checker);
  platform::LogCapture capture;

  const std::u16string text = u"a zorb here";
  const TextEdit named = edit(2, 6, u"zorb", u"Zorb");
  // The learned "Zorb" covers "zorb" in spite of the case. The refusal is listed, but the count of
  // non-corrections stays 0.
  EXPECT_EQ(reviewed({named}, text), (Review{{}, 0, {{named, K::learnedWord}}}));
  EXPECT_EQ(capture.messages(), Messages{kLearned});

  // Commas off: the capital is kept as a piece, without asking about the word.
  checker.clearCalls();
  // With noun capitals as the one allowed rule, the edit is taken apart: the capital is accepted
  // as a piece equal to the first edit, and the comma is dropped without being listed as a
  // refusal.
  const TextEdit namedWithComma = edit(2, 6, u"zorb", u"Zorb,");
  EXPECT_EQ(reviewed({namedWithComma}, text, {R::nounCapitalisation}), (Review{{named}, 0, {}}));
  // The calls were cleared before the second review, so a lookup made by the first one cannot fail
  // this loop.
  for (const auto& call : checker.calls()) EXPECT_NE(call.operation, platform::FakeSpellChecker::Operation::hasLearnedWord);
}

TEST(LearnedWords, AnyPieceOfTheOriginalCounts) {
  platform::FakeSpellChecker checker;
  checker.addLearnedWords({u"Kestrov"});
  platform::SharedSpellCheckerOverride fake(checker);
  // The blanks, brackets and comma fall away and case is ignored, so "(kestrov)," meets the
  // learned "Kestrov".
  EXPECT_TRUE(touchesLearnedWord(u"  hello (kestrov), "));
  EXPECT_FALSE(touchesLearnedWord(u"hello there"));
  EXPECT_FALSE(touchesLearnedWord(u""));
}

TEST(Review, LogsAndCountsEachRefusal) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"the", u"cat", u"dog", u"sat", u"here", u"now"});
  checker.addLearnedWords({u"Zorb"});
  platform::SharedSpellCheckerOverride fake(checker);
  platform::LogCapture capture;

  //                          0123456789012345678901234567
  const std::u16string text = u"teh cat zorb `code` sat here";
  const Edits edits{edit(0, 3, u"teh", u"the"),           // accepted
                    edit(4, 7, u"cat", u"dog"),           // no correction
                    edit(8, 12, u"zorb", u"Zorb"),        // learned word
                    edit(13, 19, u"`code`", u"`Code`"),   // protected
                    edit(24, 28, u"here", u"here now")};  // cut off
  const Review result = reviewed(edits, text, kAllRules, Ranges{{13, 19}});
  EXPECT_EQ(result.accepted, Edits{edits[0]});
  // The two are the cut addition and "cat" to "dog". Refusals for learned words and protected text
  // are listed below without being counted.
  EXPECT_EQ(result.noCorrectionCount, 2);
  EXPECT_EQ(result.refusals, (std::vector<Refusal>{{edits[1], K::notACorrection},
                                                   {edits[2], K::learnedWord},
                                                   {edits[3], K::protectedText}}));
  // The cut is logged first although its edit is the last of the list, because cutting comes
  // before judging. The other messages follow the order of the edits.
  EXPECT_EQ(capture.messages(), (Messages{kCut, kNotACorrection, kLearned, kProtected}));
}

// A model's reply that changes several words and blanks in a row comes as one
// edit; one word in it that is no correction is refused alone.
TEST(Review, RefusesOnlyThePiecesOfAnEditThatItRefuses) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"works", u"well", u"the", u"cat", u"dog", u"sat"});
  platform::SharedSpellCheckerOverride fake(checker);
  platform::LogCapture capture;

  //                          012345678901234567890123
  const std::u16string text = u"wrks  well , teh cat sat";
  // Only what differs becomes a piece. "well" is the same on both sides and yields none, while
  // "wrks" takes its doubled blank along, since word and gap both change.
  const TextEdit whole = edit(0, 20, u"wrks  well , teh cat", u"works well, the dog");
  const TextEdit works = edit(0, 6, u"wrks  ", u"works ");
  const TextEdit blank = edit(10, 11, u" ", u"");
  const TextEdit the = edit(13, 16, u"teh", u"the");
  const TextEdit dog = edit(17, 20, u"cat", u"dog");
  // The later review with spacing alone shows how pieces fall: the first one also fixes a typo and
  // is refused with its blank, the lone blank survives, and "dog" stays a non-correction because
  // no rule covers it.
  EXPECT_EQ(reviewed({whole}, text), (Review{{works, blank, the}, 1, {{dog, K::notACorrection}}}));
  EXPECT_EQ(capture.messages(), Messages{kNotACorrection});

  // With only spacing allowed, each typo fix is refused on its own too.
  EXPECT_EQ(reviewed({whole}, text, {R::spacing}),
            (Review{{blank}, 1, {{works, K::ruleTurnedOff}, {the, K::ruleTurnedOff}, {dog, K::notACorrection}}}));
}

}  // namespace
}  // namespace quellmar
