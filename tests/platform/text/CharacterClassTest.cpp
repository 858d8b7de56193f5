#include "platform/text/CharacterClass.h"

#include <gtest/gtest.h>

namespace quellmar::text {
namespace {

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

}  // namespace
}  // namespace quellmar::text
