/*
 * Pins how TextEdit::apply makes a new text from a list of edits, and when two edits count as
 * equal. Ranges refer to the text before any edit, so those further back are applied first
 * whatever the list order. Only edits with the same start depend on that order.
 */
#include "pipeline/TextEdit.h"

#include <gtest/gtest.h>

#include <vector>

#include "TextEditPrinting.h"

namespace quellmar {
namespace {

TEST(TextEdit, AppliesFromTheEndSoRangesNeedNoAdjusting) {
  // The two edits that turn "one two" into "two one".
  const TextEdit deletion{{0, 4}, u"one ", u""};
  const TextEdit insertion{{7, 7}, u"", u" one"};
  EXPECT_EQ(TextEdit::apply(std::vector{deletion, insertion}, u"one two"), u"two one");
  EXPECT_EQ(TextEdit::apply(std::vector{insertion, deletion}, u"one two"), u"two one");
}

TEST(TextEdit, EditsWithTheSameStartApplyInListOrder) {
  // With the insertion first the text is "¿helo", and replacing its first four units with "hello"
  // leaves the last "o" over.
  const TextEdit insertion{{0, 0}, u"", u"\u00BF"};
  const TextEdit replacement{{0, 4}, u"helo", u"hello"};
  // The later edit's range is used unchanged on the text the earlier one made.
  EXPECT_EQ(TextEdit::apply(std::vector{insertion, replacement}, u"helo"), u"helloo");
  EXPECT_EQ(TextEdit::apply(std::vector{replacement, insertion}, u"helo"), u"\u00BFhello");
}

TEST(TextEdit, AppliesInsertionsDeletionsAndReplacementsAroundSurrogatePairs) {
  // The emoji takes units 1 and 2, so "teh" starts at 4 and the text ends at 9.
  const std::u16string text = u"a\U0001F600 teh b";
  const std::vector<TextEdit> edits{
      {{0, 1}, u"a", u""}, {{4, 7}, u"teh", u"the"}, {{9, 9}, u"", u"!"}};
  EXPECT_EQ(TextEdit::apply(edits, text), u"\U0001F600 the b!");
  EXPECT_EQ(TextEdit::apply({}, text), text);
}

TEST(TextEdit, EditsOfAnotherTextAreRefusedWithOneTypedError) {
  // One range that does not fit is enough to refuse the whole list.
  const std::vector<std::vector<TextEdit>> foreign{
      {{{8, 11}, u"teh", u"the"}},                        // starts past the end
      {{{4, 8}, u"two!", u"two"}},                        // ends past the end
      {{{0, 3}, u"one", u"One"}, {{20, 20}, u"", u"!"}},  // one good edit, one foreign
      {{{3, 1}, u"", u""}},                               // reversed
  };
  for (const auto& edits : foreign) EXPECT_THROW(TextEdit::apply(edits, u"one two"), TextEditMismatch);
  // The end of the text is still a valid place to insert.
  EXPECT_EQ(TextEdit::apply(std::vector<TextEdit>{{{7, 7}, u"", u"!"}}, u"one two"), u"one two!");
}

TEST(TextEdit, EqualityComparesRangeAndTextsUpToCanonicalEquivalence) {
  // Composed and decomposed accents are equal, but a different case or a missing accent is not.
  const TextEdit edit{{0, 4}, u"cafe", u"caf\u00E9"};
  EXPECT_EQ(edit, (TextEdit{{0, 4}, u"cafe", u"cafe\u0301"}));
  EXPECT_NE(edit, (TextEdit{{0, 5}, u"cafe", u"caf\u00E9"}));
  EXPECT_NE(edit, (TextEdit{{1, 4}, u"cafe", u"caf\u00E9"}));
  EXPECT_NE(edit, (TextEdit{{0, 4}, u"cafE", u"caf\u00E9"}));
  EXPECT_NE(edit, (TextEdit{{0, 4}, u"cafe", u"cafe"}));
}

}  // namespace
}  // namespace quellmar
