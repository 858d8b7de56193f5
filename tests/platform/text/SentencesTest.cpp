/*
 * Checks that sentence ranges are cut to the range asked for and to the end of the text.
 */
#include "platform/text/Sentences.h"

#include <gtest/gtest.h>

#include "support/RangePrinter.h"

namespace quellmar::text {
namespace {

TEST(Sentences, SentencesOfALineCutToIt) {
  // The sentences start at 0, 7, 19 and 30, each keeping the space or newline after it. Asking for
  // 10 to 33 therefore cuts the second and the fourth.
  const std::u16string text = u"First. Second one.\nThird one. Fourth!";
  EXPECT_EQ(sentenceRanges(text, {19, 37}), (std::vector<Range>{{19, 30}, {30, 37}}));
  EXPECT_EQ(sentenceRanges(text, {10, 33}), (std::vector<Range>{{10, 19}, {19, 30}, {30, 33}}));
  EXPECT_EQ(sentenceRanges(text, {0, 0}), std::vector<Range>{});
  EXPECT_EQ(sentenceRanges(text, {30, 99}), (std::vector<Range>{{30, 37}}));
}

TEST(Sentences, TextWithoutTerminatorIsOneSentence) {
  const std::u16string text(5000, u'x');
  EXPECT_EQ(sentenceRanges(text, {0, 5000}), (std::vector<Range>{{0, 5000}}));
}

}  // namespace
}  // namespace quellmar::text
