/*
 * Checks compiling and matching of Regex, including patterns that fail to compile and a search
 * that backtracks heavily.
 */
#include "platform/text/Regex.h"

#include <gtest/gtest.h>

#include "support/RangePrinter.h"

namespace quellmar::text {
namespace {

TEST(Regex, FindsEveryMatchAfterThePreviousOne) {
  const auto regex = Regex::compile(u"a+");
  ASSERT_TRUE(regex);
  // Offsets count UTF-16 units: the emoji takes 5 and 6, so the last match starts at 7.
  EXPECT_EQ(regex->matches(u"baaxa\U0001F600aa"), (std::vector<Range>{{1, 3}, {4, 5}, {7, 9}}));
  EXPECT_TRUE(regex->matches(u"").empty());
}

TEST(Regex, PatternThatDoesNotCompileIsNone) {
  EXPECT_FALSE(Regex::compile(u"(unclosed"));
  EXPECT_FALSE(Regex::compile(u"[z-a]"));
}

TEST(Regex, RunawayBacktrackingEndsTheSearch) {
  // Quadratic for this pattern: every start scans to the end and backs off.
  const auto regex = Regex::compile(uR"re(\S+@\S+\.\S+)re");
  ASSERT_TRUE(regex);
  EXPECT_TRUE(regex->matches(std::u16string(100'000, u'a')).empty());
  // The length is given because the text contains a NUL, at which the constructor would otherwise
  // stop.
  EXPECT_EQ(regex->matches(std::u16string(u"a@b.c d\0e", 9)), (std::vector<Range>{{0, 5}}));
}

}  // namespace
}  // namespace quellmar::text
