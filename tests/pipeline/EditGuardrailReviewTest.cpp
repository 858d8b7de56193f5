#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GuardrailTestSupport.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/TextDiff.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Graphemes.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using R = CorrectionRule;
using L = CorrectionLanguage;
using K = CorrectionRefusal::Kind;
using Edits = std::vector<TextEdit>;
using Ranges = std::vector<text::Range>;
using Messages = std::vector<std::string>;

const std::string kCut = "Cut off words the model added after the end of the text";
const std::string kNotACorrection = "Rejected an edit that was not a correction";
const std::string kProtected = "Rejected an edit inside protected text";
const std::string kLearned = "Rejected an edit to a word the user taught Quellmar";

constexpr auto kRuleCases = allCases<CorrectionRule>();
const RuleSet kAllRules{kRuleCases.begin(), kRuleCases.end()};

TextEdit edit(std::size_t start, std::size_t end, std::u16string original, std::u16string replacement) {
  return {{start, end}, std::move(original), std::move(replacement)};
}

Review reviewed(const Edits& edits, std::u16string_view text, const RuleSet& allowed = kAllRules,
                const Ranges& protectedRanges = {}, std::optional<L> language = L::english) {
  return review(edits, text, allowed, protectedRanges, language);
}

TEST(Review, OfNoEditsIsEmptyAndSilent) {
  platform::LogCapture capture;
  EXPECT_EQ(reviewed({}, u"some text"), Review{});
  EXPECT_TRUE(capture.messages().empty());
}

TEST(TrailingAdditions, AreCutAtTheEndOfTheTextOnly) {
  const std::u16string text = u"see you";
  {
    platform::LogCapture capture;
    const Review result = reviewed({edit(4, 7, u"you", u"you soon, thanks!")}, text);
    EXPECT_EQ(result, (Review{{}, 1, {}}));
    EXPECT_EQ(capture.messages(), Messages{kCut});
  }
  {
    // Before the end of the text the edit is judged whole.
    platform::LogCapture capture;
    const Review result = reviewed({edit(4, 7, u"you", u"you soon, thanks!")}, u"see you now");
    EXPECT_EQ(result.noCorrectionCount, 1);
    EXPECT_EQ(result.refusals, (std::vector<Refusal>{{edit(4, 7, u"you", u"you soon, thanks!"), K::notACorrection}}));
    EXPECT_EQ(capture.messages(), Messages{kNotACorrection});
  }
}

struct CutCase {
  const char* name;
  Edits edits;
  std::optional<Edits> cut;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Cutting, KeepsWhatMatchesTheOriginal) {
  EXPECT_EQ(cutTrailingAdditions(GetParam().edits, u"See you"), GetParam().cut);
}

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

TEST(LetterMoves, AreJoinedAndJudgedRespaced) {
  const std::u16string text = u"wher eiz it";
  const Edits edits = TextDiff::edits(text, u"where is it");
  ASSERT_EQ(edits, (Edits{edit(0, 4, u"wher", u"where"), edit(5, 8, u"eiz", u"is")}));

  const JoinedLetterMoves joined = joinLetterMoves(edits, text);
  const TextEdit move = edit(0, 8, u"wher eiz", u"where is");
  EXPECT_EQ(joined.edits, Edits{move});
  EXPECT_EQ(joined.joinedRanges, (Ranges{{0, 8}}));

  const std::optional<RespacedLetterMove> split = splitLetterMove(move, text);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->text, u"where iz it");
  EXPECT_EQ(split->letterEdits, Edits{edit(6, 8, u"iz", u"is")});

  EXPECT_EQ(reviewed(edits, text, {R::spacing, R::typos}), (Review{{move}, 0, {}}));
  EXPECT_EQ(reviewed(edits, text, {R::typos}).refusals, (std::vector<Refusal>{{move, K::ruleTurnedOff}}));
}

TEST(LetterMoves, NeedWhitespaceBetweenAndCancellingLengths) {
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
  const std::optional<RespacedLetterMove> same = splitLetterMove(edit(0, 5, u"ab cd", u"abc d"), text);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->text, u"abc d");
  EXPECT_TRUE(same->letterEdits.empty());
}

TEST(LetterMoves, ThatAreNoCorrectionAreRefusedAsMoved) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"cat", u"dog", u"bird", u"ox"});
  platform::SharedSpellCheckerOverride fake(checker);
  platform::LogCapture capture;
  const std::u16string text = u"cat dog";
  const Review result = reviewed({edit(0, 3, u"cat", u"bird"), edit(4, 7, u"dog", u"ox")}, text);
  EXPECT_EQ(result, (Review{{}, 1, {{edit(0, 7, u"cat dog", u"bird ox"), K::lettersMoved}}}));
  EXPECT_EQ(capture.messages(), Messages{kNotACorrection});
}

TEST(WordsAndGaps, PairEachWordWithTheWhitespaceAfterIt) {
  using Pairs = std::vector<WordAndGap>;
  EXPECT_EQ(wordsAndGaps(u""), Pairs{});
  EXPECT_EQ(wordsAndGaps(u"ab"), (Pairs{{u"ab", u""}}));
  EXPECT_EQ(wordsAndGaps(u" a  b\n"), (Pairs{{u"", u" "}, {u"a", u"  "}, {u"b", u"\n"}}));
}

TEST(RuleSplitting, KeepsTheAllowedPiecesOfAnEdit) {
  const std::u16string text = u"teh cat";
  const Edits edits{edit(0, 3, u"teh", u"the,")};
  platform::LogCapture capture;
  EXPECT_EQ(reviewed(edits, text, {R::commas}), (Review{{edit(3, 3, u"", u",")}, 0, {}}));
  EXPECT_EQ(reviewed(edits, text, {R::spacing}), (Review{{}, 0, {{edits[0], K::ruleTurnedOff}}}));
  EXPECT_EQ(reviewed(edits, text, {R::typos, R::commas}), (Review{edits, 0, {}}));
  EXPECT_TRUE(capture.messages().empty());
}

TEST(ProtectedText, RefusesEditsThatOverlapOrBeginInside) {
  const std::u16string text = u"see http://x.io now";
  const Ranges link{{4, 15}};
  platform::LogCapture capture;
  const TextEdit overlapping = edit(0, 15, u"see http://x.io", u"See http://x.io");
  const TextEdit inside = edit(8, 8, u"", u",");
  const TextEdit atStart = edit(4, 4, u"", u",");
  const TextEdit atEnd = edit(15, 15, u"", u",");
  const Review result = reviewed({overlapping}, text, kAllRules, link);
  EXPECT_EQ(result.refusals, (std::vector<Refusal>{{overlapping, K::protectedText}}));
  EXPECT_EQ(reviewed({inside}, text, kAllRules, link).refusals, (std::vector<Refusal>{{inside, K::protectedText}}));
  EXPECT_EQ(reviewed({atStart}, text, kAllRules, link).accepted, Edits{atStart});
  EXPECT_EQ(reviewed({atEnd}, text, kAllRules, link).accepted, Edits{atEnd});
  EXPECT_EQ(capture.messages(), (Messages{kProtected, kProtected}));
}

TEST(ProtectedText, TouchingIsOverlapOrAStartInside) {
  const Ranges protectedRanges{{4, 8}};
  EXPECT_TRUE(touchesProtectedRange(edit(2, 5, u"", u""), protectedRanges));
  EXPECT_TRUE(touchesProtectedRange(edit(7, 9, u"", u""), protectedRanges));
  EXPECT_TRUE(touchesProtectedRange(edit(5, 5, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(4, 4, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(8, 8, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(0, 4, u"", u""), protectedRanges));
  EXPECT_FALSE(touchesProtectedRange(edit(8, 9, u"", u""), protectedRanges));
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
  EXPECT_EQ(reviewed({named}, text), (Review{{}, 0, {{named, K::learnedWord}}}));
  EXPECT_EQ(capture.messages(), Messages{kLearned});

  // Commas off: the capital is kept as a piece, without asking about the word.
  checker.clearCalls();
  const TextEdit namedWithComma = edit(2, 6, u"zorb", u"Zorb,");
  EXPECT_EQ(reviewed({namedWithComma}, text, {R::nounCapitalisation}), (Review{{named}, 0, {}}));
  for (const auto& call : checker.calls()) EXPECT_NE(call.operation, platform::FakeSpellChecker::Operation::hasLearnedWord);
}

TEST(LearnedWords, AnyPieceOfTheOriginalCounts) {
  platform::FakeSpellChecker checker;
  checker.addLearnedWords({u"Kestrov"});
  platform::SharedSpellCheckerOverride fake(checker);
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
  EXPECT_EQ(result.noCorrectionCount, 2);
  EXPECT_EQ(result.refusals, (std::vector<Refusal>{{edits[1], K::notACorrection},
                                                   {edits[2], K::learnedWord},
                                                   {edits[3], K::protectedText}}));
  EXPECT_EQ(capture.messages(), (Messages{kCut, kNotACorrection, kLearned, kProtected}));
}

// Whether the review could have judged `e` allowed: by its own rules, or as
// a re-spaced letter move.
bool judgedAllowed(const TextEdit& e, std::u16string_view text, const JoinedLetterMoves& joined,
                   std::optional<L> language, const RuleSet& allowed) {
  const auto fits = [&](const std::optional<RuleSet>& found) {
    return found && std::ranges::includes(allowed, *found);
  };
  if (fits(rules(e, text, language))) return true;
  if (std::ranges::find(joined.joinedRanges, e.range) == joined.joinedRanges.end()) return false;
  const auto split = splitLetterMove(e, text);
  if (!split) return false;
  RuleSet found{R::spacing};
  for (const TextEdit& letterEdit : split->letterEdits) {
    const auto letterRules = rules(letterEdit, split->text, language);
    if (!letterRules) return false;
    found.insert(letterRules->begin(), letterRules->end());
  }
  return fits(found);
}

// Random texts and replies against the real dictionaries.
TEST(Review, AcceptsOnlyAllowedEditsOutsideProtectedText) {
  // Each word with the forms a model might turn it into.
  const std::vector<std::vector<std::u16string>> words{
      {u"the", u"teh", u"The", u"the,"},   {u"cat", u"Cat", u"dog", u"cta"},    {u"recieve", u"receive"},
      {u"is", u"are", u"is.", u"iz"},       {u"its", u"it's"},                  {u"Hello", u"hello,", u"Hello."},
      {u"1000", u"1,000"},                  {u"Straße", u"Strasse"},            {u"über", u"ueber", u"Über"},
      {u"(x)", u"x"},                       {u"alot", u"a lot"},                {u"there", u"their", u"thier"},
      {u"wher", u"where"},                  {u"eiz", u"is"},                    {u"OK", u"ok"},
      {u"berlin", u"Berlin"},               {u"cafe", u"café"},                 {u"#tag", u"#Tag"},
      {u"http://x.io", u"http://x.io."},    {u"Really?", u"Really."},           {u"and", u"adn", u"and,"},
      {u"der", u"den", u"Der"},             {u"\n", u"\n- "},                  {u"now", u"now!", u"nwo"}};
  std::mt19937 random(20261216);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // A text of random words and a reply that changes some of them.
  const auto textAndReply = [&] {
    std::u16string text, reply;
    const std::size_t count = 1 + pick(12);
    for (std::size_t i = 0; i < count; ++i) {
      const std::u16string gap = i == 0 ? u"" : pick(5) == 0 ? u"  " : u" ";
      const std::vector<std::u16string>& forms = words[pick(words.size())];
      text += gap + forms[0];
      reply += (pick(8) == 0 ? u" " : gap) + (pick(3) == 0 ? forms[pick(forms.size())] : forms[0]);
    }
    if (pick(4) == 0) reply += u" thanks, bye";
    return std::pair{text, reply};
  };
  const std::vector<std::optional<L>> languages{L::english, L::german, std::nullopt};

  std::size_t acceptedCount = 0;
  std::size_t refusedCount = 0;
  for (int round = 0; round < 400; ++round) {
    const auto [text, reply] = textAndReply();
    const Edits edits = TextDiff::edits(text, reply);
    RuleSet allowed;
    for (R rule : kRuleCases) {
      if (pick(3) != 0) allowed.insert(rule);
    }
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
    Ranges protectedRanges;
    for (std::size_t k = pick(3); k > 0; --k) {
      std::size_t a = boundaries[pick(boundaries.size())], b = boundaries[pick(boundaries.size())];
      protectedRanges.push_back({std::min(a, b), std::max(a, b)});
    }
    const std::optional<L> language = languages[pick(languages.size())];
    SCOPED_TRACE(testing::Message() << "round " << round << ": \"" << text::toUtf8(text) << "\" -> \""
                                    << text::toUtf8(reply) << "\"");

    const Review result = review(edits, text, allowed, protectedRanges, language);
    const auto cut = cutTrailingAdditions(edits, text);
    const JoinedLetterMoves joined = joinLetterMoves(cut ? *cut : edits, text);
    std::size_t previousEnd = 0;
    for (const TextEdit& accepted : result.accepted) {
      EXPECT_TRUE(judgedAllowed(accepted, text, joined, language, allowed)) << testing::PrintToString(accepted);
      EXPECT_FALSE(touchesProtectedRange(accepted, protectedRanges)) << testing::PrintToString(accepted);
      EXPECT_GE(accepted.range.start, previousEnd) << testing::PrintToString(accepted);
      previousEnd = accepted.range.end;
    }
    EXPECT_LE(result.refusals.size(), edits.size());
    acceptedCount += result.accepted.size();
    refusedCount += result.refusals.size();
  }
  // Both sides of the guardrail were exercised.
  EXPECT_GT(acceptedCount, 100u);
  EXPECT_GT(refusedCount, 100u);
}

}  // namespace
}  // namespace quellmar
