/*
 * Checks the character predicates against tables of expected answers. The first test covers the
 * class predicates, the second the pair that judges the case of a whole character. In both, the
 * empty string belongs to no class.
 */
#include "platform/text/CharacterClass.h"

#include <gtest/gtest.h>

namespace quellmar::text {
namespace {

// The flags stand in the order in which the test checks them; the rows below rely on it.
struct ClassCase {
  std::u16string character;
  bool whitespace, letter, number, punctuation, symbol, lowercase, lineBreak;
};

TEST(CharacterClass, ClassOfFirstScalar) {
  const std::vector<ClassCase> cases{
      {u" ", true, false, false, false, false, false, false},
      {u"\u00A0", true, false, false, false, false, false, false},
      {u"\r\n", true, false, false, false, false, false, true},
      {u"\u2028", true, false, false, false, false, false, true},
      {u"a", false, true, false, false, false, true, false},
      {u"\u00DF", false, true, false, false, false, true, false},
      {u"e\u0301", false, true, false, false, false, true, false},
      {u"A", false, true, false, false, false, false, false},
      {u"7", false, false, true, false, false, false, false},
      {u"\u00BD", false, false, true, false, false, false, false},
      {u",", false, false, false, true, false, false, false},
      {u"\u00BF", false, false, false, true, false, false, false},
      {u"_", false, false, false, true, false, false, false},
      {u"$", false, false, false, false, true, false, false},
      {u"+", false, false, false, false, true, false, false},
      {u"\U0001F600", false, false, false, false, true, false, false},
      {u"", false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    // Names the failing row by its first UTF-16 unit as a number: 65 for "A", 0 for the empty
    // string, and 55357, the first half of its surrogate pair, for U+1F600.
    SCOPED_TRACE(testing::Message() << "case of first unit " << int(c.character.empty() ? 0 : c.character[0]));
    EXPECT_EQ(isWhitespace(c.character), c.whitespace);
    EXPECT_EQ(isLetter(c.character), c.letter);
    EXPECT_EQ(isNumber(c.character), c.number);
    EXPECT_EQ(isPunctuation(c.character), c.punctuation);
    EXPECT_EQ(isSymbol(c.character), c.symbol);
    EXPECT_EQ(isLowercase(c.character), c.lowercase);
    EXPECT_EQ(isLineBreak(c.character), c.lineBreak);
  }
}

// Lowercase and uppercase are not opposites here. A digit, a title-case letter, a keycap sequence
// and the empty string are neither, so one answer cannot be had by negating the other.
TEST(CharacterClass, CaseOfWholeCharacter) {
  struct CaseCase {
    std::u16string character;
    bool lowercase, uppercase;
  };
  const std::vector<CaseCase> cases{
      {u"a", true, false},         {u"A", false, true},          {u"\u00DF", true, false},
      {u"\u1E9E", false, true},    {u"7", false, false},         {u"\u01C5", false, false},  // title-case Dž
      {u"e\u0301", true, false},   {u"E\u0301", false, true},    {u"\u00AA", true, false},   // ª: Lowercase, uncased
      {u"1\u20E3", false, false},   {u"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case of first unit " << int(c.character.empty() ? 0 : c.character[0]));
    EXPECT_EQ(isLowercaseCharacter(c.character), c.lowercase);
    EXPECT_EQ(isUppercaseCharacter(c.character), c.uppercase);
  }
}

}  // namespace
}  // namespace quellmar::text
