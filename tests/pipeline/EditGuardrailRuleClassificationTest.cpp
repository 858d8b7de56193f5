#include <gtest/gtest.h>

#include "GuardrailTestSupport.h"
#include "pipeline/EditGuardrail.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using R = CorrectionRule;
using L = CorrectionLanguage;
using Messages = std::vector<std::string>;

const std::string kMarks = "Rejected an edit that brought in a mark corrections do not use";
const std::string kList = "Rejected an edit that opened a line with a list marker";
const std::string kLineBreak = "Rejected an edit that added or removed a line break";
const std::string kUmlaut = "Rejected an edit that spelled an umlaut away";

struct RulesCase {
  const char* name;
  std::u16string marked;  // the text, with the edit's original as ⟦…⟧
  std::u16string replacement;
  std::optional<L> language;
  std::optional<RuleSet> rules;
  Messages log;
};

void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

class Classification : public testing::TestWithParam<RulesCase> {};

// Against the real dictionaries.
TEST_P(Classification, GivesTheRulesOfTheEdit) {
  const RulesCase& c = GetParam();
  const MarkedEdit marked = markedEdit(c.marked, c.replacement);
  platform::LogCapture capture;
  EXPECT_EQ(rules(marked.edit, marked.text, c.language), c.rules);
  EXPECT_EQ(capture.messages(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Classification,
    testing::Values(
        RulesCase{"unchanged", u"the ⟦cat⟧ sat", u"cat", L::english, std::nullopt, {}},
        RulesCase{"canonically unchanged", u"a ⟦cafe\u0301⟧", u"caf\u00E9", L::english, std::nullopt, {}},
        RulesCase{"adds a parenthesis", u"say ⟦hi⟧ now", u"(hi", L::english, std::nullopt, {kMarks}},
        RulesCase{"adds an asterisk", u"a ⟦b⟧ c", u"b*", L::english, std::nullopt, {kMarks}},
        RulesCase{"removes a parenthesis", u"say ⟦(hi⟧ now", u"hi", L::english, std::nullopt, {kMarks}},
        RulesCase{"list marker at the start", u"⟦⟧milk", u"- ", L::english, std::nullopt, {kList}},
        RulesCase{"list marker after a line break", u"eggs\n⟦⟧milk", u"\u2013 ", L::english, std::nullopt, {kList}},
        RulesCase{"bullet is a mark first", u"eggs\n⟦⟧milk", u"\u2022 ", L::english, std::nullopt, {kMarks}},
        RulesCase{"dash inside a line", u"eggs ⟦⟧milk", u"- ", L::english, RuleSet{R::spacing, R::otherPunctuation}, {}},
        RulesCase{"adds a line break", u"one ⟦two⟧ three", u"two\n", L::english, std::nullopt, {kLineBreak}},
        RulesCase{"joins words", u"⟦alot⟧ of", u"a lot", L::english, RuleSet{R::spacing}, {}},
        RulesCase{"two spaces to one", u"a⟦  ⟧b", u" ", L::english, RuleSet{R::spacing}, {}},
        RulesCase{"full stop at the end", u"⟦Hello⟧", u"Hello.", L::english, RuleSet{R::sentenceEndings}, {}},
        RulesCase{"full stop before a line break", u"⟦Hello⟧  \nBye", u"Hello.", L::english, RuleSet{R::sentenceEndings}, {}},
        RulesCase{"full stop inside a line", u"⟦Hello⟧ there", u"Hello.", L::english, RuleSet{R::otherPunctuation}, {}},
        RulesCase{"apostrophe", u"⟦its⟧ fine", u"it's", L::english, RuleSet{R::apostrophes}, {}},
        RulesCase{"comma", u"⟦Hello⟧ there", u"Hello,", L::english, RuleSet{R::commas}, {}},
        RulesCase{"thousands separator", u"⟦1000⟧ cars", u"1,000", L::english, std::nullopt, {}},
        RulesCase{"decimal point next to the edit", u"3⟦⟧5 cars", u".", L::english, std::nullopt, {}},
        RulesCase{"question to statement", u"⟦Really?⟧", u"Really.", L::english, std::nullopt, {}},
        RulesCase{"statement to exclamation", u"⟦Hello.⟧", u"Hello!", L::english, std::nullopt, {}},
        RulesCase{"ss to sharp s", u"die ⟦Strasse⟧ ist", u"Stra\u00DFe", L::german, RuleSet{R::umlauts}, {}},
        RulesCase{"sharp s spelled away", u"die ⟦Stra\u00DFe⟧ ist", u"Strasse", L::german, std::nullopt, {kUmlaut}},
        RulesCase{"ue to u umlaut", u"⟦Muenchen⟧", u"M\u00FCnchen", L::german, RuleSet{R::umlauts}, {}},
        RulesCase{"name inside a sentence", u"in ⟦berlin⟧ today", u"Berlin", L::english, RuleSet{R::nounCapitalisation}, {}},
        RulesCase{"after a full stop", u"Hi. ⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"at the start", u"⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"after a line break", u"hi\n⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"leading umlaut capital", u"der ⟦\u00E4rger⟧", u"\u00C4rger", L::german, std::nullopt, {}},
        RulesCase{"typo and a name capital", u"I saw ⟦teh cat⟧ there", u"the Cat", L::english,
                  RuleSet{R::typos, R::nounCapitalisation}, {}},
        RulesCase{"typo with an added comma", u"⟦teh⟧ cat", u"the,", L::english, RuleSet{R::commas, R::typos}, {}},
        RulesCase{"another word", u"the ⟦cat⟧ sat", u"dog", L::english, std::nullopt, {}},
        RulesCase{"grammar", u"they ⟦is⟧ here", u"are", L::english, RuleSet{R::grammar}, {}}),
    [](const auto& info) { return caseName(info); });

TEST(ChangedMarks, CountsEachOccurrence) {
  EXPECT_EQ(changedMarks(u"a, b", u"a b"), CharacterSet{u","});
  EXPECT_EQ(changedMarks(u"a,b", u"b,a"), CharacterSet{});
  EXPECT_EQ(changedMarks(u"\"a\"", u"\"a\"\""), CharacterSet{u"\""});
  EXPECT_EQ(changedMarks(u"1+1", u"1 $"), (CharacterSet{u"+", u"$"}));
}

TEST(NumberPunctuation, NeedsNumbersOnBothSides) {
  EXPECT_TRUE(hasNumberPunctuation(u"1,000"));
  EXPECT_TRUE(hasNumberPunctuation(u" 3.5"));
  EXPECT_FALSE(hasNumberPunctuation(u"1,"));
  EXPECT_FALSE(hasNumberPunctuation(u",1"));
  EXPECT_FALSE(hasNumberPunctuation(u"a,1"));
  EXPECT_FALSE(hasNumberPunctuation(u"1."));
}

TEST(SentenceStart, LooksBackPastWhitespace) {
  const std::u16string text = u"One. two  three?\n  four\u2026 five";
  EXPECT_TRUE(isSentenceStart(0, text));
  EXPECT_TRUE(isSentenceStart(5, text));    // "two"
  EXPECT_FALSE(isSentenceStart(10, text));  // "three"
  EXPECT_TRUE(isSentenceStart(19, text));   // "four", after a line break and spaces
  EXPECT_TRUE(isSentenceStart(25, text));   // "five", after an ellipsis
  EXPECT_TRUE(isSentenceStart(2, u"  x"));
}

TEST(UmlautFolding, WritesLettersOutInLowerCase) {
  EXPECT_EQ(foldingUmlauts(u"\u00C4pfel \u00FCber Stra\u00DFe GROSS\u1E9E"), u"aepfel ueber Strasse GROSSss");
  EXPECT_EQ(foldingUmlauts(u"a\u0308"), u"ae");  // decomposed ä
  EXPECT_EQ(umlautCount(u"\u00C4rger \u00FCber Stra\u00DFe a\u0308"), 4u);
  EXPECT_EQ(umlautCount(u"Strasse"), 0u);
}

TEST(CharacterTables, HoldTheirMarks) {
  EXPECT_EQ(allowedMarks().size(), 22u);
  EXPECT_TRUE(allowedMarks().contains(u"\u2014"));
  EXPECT_FALSE(allowedMarks().contains(u"*"));
  EXPECT_EQ(apostrophes().size(), 3u);
  EXPECT_EQ(listMarkers().size(), 5u);
  EXPECT_EQ(umlautLetters().size(), 8u);
  EXPECT_EQ(sentenceEndings().size(), 4u);
  EXPECT_EQ(commaMarks(), std::vector<std::u16string>{u","});
}

}  // namespace
}  // namespace quellmar
