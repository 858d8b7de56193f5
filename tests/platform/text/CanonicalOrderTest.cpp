#include "platform/text/CanonicalOrder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quellmar::text {
namespace {

TEST(CanonicalOrder, ComparesScalarsOfTheCanonicalForms) {
  struct Case {
    std::u16string a, b;
    std::strong_ordering expected;
  };
  const Case cases[] = {
      {u"caf\u00E9", u"cafe\u0301", std::strong_ordering::equal},
      {u"Blah", u"blah", std::strong_ordering::less},
      {u"Zorp", u"blah", std::strong_ordering::less},
      {u"abc", u"ab", std::strong_ordering::greater},
      // U+1F600 is above U+FFFD although its first UTF-16 unit is not.
      {u"\uFFFD", u"😀", std::strong_ordering::less},
      // The composed é (U+00E9) sorts after "f", its decomposed form would not.
      {u"f", u"e\u0301", std::strong_ordering::less},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicalOrder(c.a, c.b), c.expected);
    EXPECT_EQ(canonicalOrder(c.b, c.a), 0 <=> c.expected);
  }
}

TEST(CanonicalOrder, OneSetKeyPerEquivalentText) {
  std::set<std::u16string, CanonicalLess> words{u"caf\u00E9", u"cafe\u0301", u"Caf\u00E9"};
  EXPECT_EQ(words.size(), 2u);
  EXPECT_TRUE(words.contains(std::u16string_view(u"cafe\u0301")));
}

}  // namespace
}  // namespace quellmar::text
