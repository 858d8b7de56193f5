/*
 * Checks the small text functions and character tables that help to tell which rule a change
 * belongs to: changed punctuation marks, punctuation inside numbers, sentence starts and umlaut
 * spellings. Each call stands alone and needs no spell checker.
 */
#include <gtest/gtest.h>

#include "GuardrailTestSupport.h"
#include "pipeline/EditGuardrail.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;

TEST(ChangedMarks, CountsEachOccurrence) {
  EXPECT_EQ(changedMarks(u"a, b", u"a b"), CharacterSet{u","});
  // The comma moves but still occurs once on each side, so nothing counts as changed. In the next
  // case two quotes become three, which does.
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
  // Offsets count UTF-16 units: "four" starts at 19, after the line break at 16 and two blanks.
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
  // One in each of the four words; the decomposed form counts as one letter, not two.
  EXPECT_EQ(umlautCount(u"\u00C4rger \u00FCber Stra\u00DFe a\u0308"), 4u);
  EXPECT_EQ(umlautCount(u"Strasse"), 0u);
}

TEST(CharacterTables, HoldTheirMarks) {
  // The sizes pin the tables, so adding or removing a mark has to be matched here.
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
