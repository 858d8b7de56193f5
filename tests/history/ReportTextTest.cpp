/*
 * Checks the text helpers behind a report: picking a first line, fencing a text as a code block
 * and cutting long texts. Lengths are counted in characters as a reader sees them, not in code
 * units.
 */
#include "history/ReportText.h"

#include <gtest/gtest.h>

#include "platform/text/Graphemes.h"

namespace quellmar {
namespace {

std::u16string repeated(std::u16string_view piece, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(FirstLine, TakesTheFirstNonEmptyLineTrimmed) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  // Besides \n and \r\n, the separators U+2028, U+2029 and U+0085 end a line too, and the no-break
  // space is trimmed like other blanks.
  const Case cases[] = {
      {u"", u""},
      {u"  \n\r\n\t \u2028", u""},
      {u"\n\r\n\u2029  \tsecond line \u00A0\nthird", u"second line"},
      {u"one\r\ntwo", u"one"},
      {u"\u0085x", u"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstLine(c.text, 60), c.expected);
}

TEST(FirstLine, CutsLinesLongerThanTheLimit) {
  const std::u16string sixty = repeated(u"abcd ", 12);  // ends in a space
  ASSERT_EQ(sixty.size(), 60u);
  const std::u16string exactly = sixty.substr(0, 59) + u"x";
  EXPECT_EQ(firstLine(exactly, 60), exactly);
  // The first 60 characters end in a space, which is dropped before the ellipsis, leaving 59.
  EXPECT_EQ(firstLine(sixty + u"e", 60), sixty.substr(0, 59) + u"…");

  // Characters, not code units: 61 flags of two scalars each.
  const std::u16string flags = repeated(u"🇩🇪", 61);
  EXPECT_EQ(firstLine(flags, 60), repeated(u"🇩🇪", 60) + u"…");
  EXPECT_EQ(firstLine(repeated(u"e\u0301", 60), 60), repeated(u"e\u0301", 60));
}

TEST(CodeFence, IsLongerThanAnyBacktickRun) {
  struct Case {
    std::u16string text;
    std::size_t fence;
  };
  // The fence is one longer than the longest run but at least three: four backticks need five, two
  // still get three.
  const Case cases[] = {{u"plain", 3}, {u"a `b` c", 3}, {u"``two``", 3}, {u"x````y` z", 5}, {u"```", 4}};
  for (const Case& c : cases) {
    const std::u16string fence(c.fence, u'`');
    EXPECT_EQ(codeFence(c.text), fence + u"text\n" + c.text + u"\n" + fence);
  }
}

TEST(CutLongText, KeepsFifteenHundredCharacters) {
  // \r\n counts as one character, so 1499 and one make 1500, and the cut must not fall between the
  // two.
  const std::u16string exactly = repeated(u"é", 1499) + u"\r\n";
  ASSERT_EQ(text::graphemeCount(exactly), 1500u);
  EXPECT_EQ(cutLongText(exactly), exactly);
  EXPECT_EQ(cutLongText(exactly + u"z"), exactly + u"\n[…]");
}

}  // namespace
}  // namespace quellmar
