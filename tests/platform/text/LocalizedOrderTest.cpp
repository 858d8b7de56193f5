#include "platform/text/LocalizedOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quellmar::text {
namespace {

// The test runs without a locale (ctest's environment): the root order,
// not the byte order that would put every capital first.
TEST(LocalizedOrder, IgnoresCaseAndKeepsAccentedLettersWithTheirBase) {
  std::vector<std::u16string> names{u"Zed", u"kate", u"\u00C4rger", u"Text Editor", u"apfel", u"Bravo", u"zebra"};
  std::ranges::sort(names, localizedCaseInsensitiveLess);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"apfel", u"\u00C4rger", u"Bravo", u"kate", u"Text Editor", u"zebra",
                                                u"Zed"}));
  EXPECT_FALSE(localizedCaseInsensitiveLess(u"Kate", u"kate"));
  EXPECT_FALSE(localizedCaseInsensitiveLess(u"kate", u"Kate"));
}

}  // namespace
}  // namespace quellmar::text
