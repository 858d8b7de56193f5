/*
 * Runs closingUpCommasAndFullStops over a table of texts and compares each result with the exact
 * expected string. Blanks before a comma or full stop go only when a word stands before them and a
 * blank, a line break or the text's end follows the mark. Other texts must come back unchanged.
 */
#include "pipeline/PunctuationSpacing.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"

namespace quellmar {
namespace {

TEST(PunctuationSpacing, ClosesUpOnlyCommasAndFullStopsThatEndAWord) {
  struct Case {
    std::u16string text, expected;
  };
  // A digit before the blank does not count as a word: "4 ." keeps its blank even at the end.
  const Case cases[] = {
      {u"ready , lets see", u"ready, lets see"},
      {u"it works .", u"it works."},
      {u"it works . Then more", u"it works. Then more"},
      {u"several   , blanks", u"several, blanks"},
      {u"no\u00A0, break", u"no, break"},
      // Not a sentence's end or not after a word.
      {u"edit .bashrc now", u"edit .bashrc now"},
      {u"wait ... and see", u"wait ... and see"},
      {u"wait \u2026 and see", u"wait \u2026 and see"},
      {u"then .. maybe", u"then .. maybe"},
      {u"a ,b list", u"a ,b list"},
      {u"costs 3 ,5 or 4 .", u"costs 3 ,5 or 4 ."},
      {u" , at the start", u" , at the start"},
      {u"\"quoted\" , then", u"\"quoted\" , then"},
      // Other marks keep their blank, as French writes them.
      {u"Tu viens ? Oui ; non : peut-être !", u"Tu viens ? Oui ; non : peut-être !"},
      {u"a line ,\nnext", u"a line,\nnext"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(closingUpCommasAndFullStops(c.text), c.expected) << text::toUtf8(c.text);
}

}  // namespace
}  // namespace quellmar
