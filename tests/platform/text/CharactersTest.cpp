/*
 * Checks the helpers that list, filter, count and split text by whole characters as a reader sees
 * them, not by UTF-16 units.
 */
#include "platform/text/Characters.h"

#include <gtest/gtest.h>

namespace quellmar::text {
namespace {

using Views = std::vector<std::u16string_view>;

TEST(Characters, FiltersWorkOnWholeCharacters) {
  // "é" as e + combining acute is one letter; CR LF is one whitespace character.
  const std::u16string text = u"e\u0301, a\r\nb!";
  // Nine UTF-16 units make seven characters, because the accent joins its "e" and LF joins its CR.
  EXPECT_EQ(characters(text), (Views{u"e\u0301", u",", u" ", u"a", u"\r\n", u"b", u"!"}));
  EXPECT_EQ(removingCharacters(text, is::whitespace), u"e\u0301,ab!");
  EXPECT_EQ(keepingCharacters(text, is::punctuation), u",!");
  EXPECT_EQ(countCharacters(text, is::letter), 3u);
  EXPECT_EQ(countCharacters(text, is::lineBreak), 1u);
  EXPECT_TRUE(anyCharacter(text, is::lineBreak));
  EXPECT_FALSE(anyCharacter(text, is::number));
  EXPECT_TRUE(allCharacters(u" \t\u00A0", is::whitespace));
  // With no character to fail the test, the answer for empty text is true.
  EXPECT_TRUE(allCharacters(u"", is::whitespace));
  EXPECT_FALSE(allCharacters(u" x", is::whitespace));
}

TEST(Characters, SplitAtWhitespaceDropsEmptyPieces) {
  EXPECT_EQ(splitAtWhitespace(u""), Views{});
  EXPECT_EQ(splitAtWhitespace(u" \n "), Views{});
  // The no-break space and the newline form one run of separators, so no empty piece arises
  // between "two" and "three".
  EXPECT_EQ(splitAtWhitespace(u"  one two\u00A0\nthree "), (Views{u"one", u"two", u"three"}));
  EXPECT_EQ(splitAtWhitespace(u"a"), Views{u"a"});
}

}  // namespace
}  // namespace quellmar::text
