/*
 * Checks how a title and an optional body become the link that opens a new issue, and when no link
 * is given. Text is percent-encoded first, and the length limit applies to the finished link,
 * address included. The longer tests build texts that land exactly on that limit and then go one
 * character over.
 */
#include "history/IssueLink.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmar {
namespace {

const std::string address = platform::build_info::newIssueAddress;

TEST(IssueLink, AddressEndsInAQuestionMark) { EXPECT_TRUE(address.ends_with("?")); }

TEST(IssueLink, PercentEncodesAllButTheUnreservedCharacters) {
  EXPECT_EQ(percentEncoded(u"&=?# →…"), "%26%3D%3F%23%20%E2%86%92%E2%80%A6");
  EXPECT_EQ(percentEncoded(u"-._~AZaz09"), "-._~AZaz09");
  EXPECT_EQ(percentEncoded(u"a+b/c\n%"), "a%2Bb%2Fc%0A%25");
  // Encoding goes through UTF-8, so the surrogate pair of one emoji becomes four bytes.
  EXPECT_EQ(percentEncoded(u"😀"), "%F0%9F%98%80");
  // A lone surrogate has no UTF-8 form; the whole result is then empty, not just that character.
  EXPECT_EQ(percentEncoded(std::u16string(u"x\xD800y")), "");
}

TEST(IssueLink, QueryHoldsTitleAndBody) {
  EXPECT_EQ(issueURL(u"No correction: a&b", u"x = 1?"),
            address + "title=No%20correction%3A%20a%26b&body=x%20%3D%201%3F");
  EXPECT_EQ(issueURL(u"", u"body"), address + "title=&body=body");
  // A missing body drops the parameter, while an empty one keeps "&body=".
  EXPECT_EQ(issueURL(u"t", std::nullopt), address + "title=t");
  EXPECT_EQ(issueURL(u"t", u""), address + "title=t&body=");
}

TEST(IssueLink, SixThousandCharactersAtMost) {
  const std::size_t fixed = address.size() + std::string("title=").size();
  const std::u16string fits(issueLinkLimit - fixed, u'a');
  const auto link = issueURL(fits, std::nullopt);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->size(), issueLinkLimit);
  EXPECT_EQ(issueURL(fits + u"a", std::nullopt), std::nullopt);

  // Each "é" takes six characters once encoded.
  const std::size_t withBody = fixed + std::string("&body=").size();
  // Leaves room for exactly the six characters of "é", so one more b goes over the limit.
  std::u16string body(issueLinkLimit - withBody - 6, u'b');
  EXPECT_TRUE(issueURL(u"", body + u"é"));
  EXPECT_EQ(issueURL(u"", body + u"bé"), std::nullopt);
}

TEST(IssueLink, ATitleTooLongForTheLinkIsCutByItsEncodedLength) {
  // Sixty characters of 21 scalars each: 7,260 characters once encoded.
  std::u16string heavy;
  for (int i = 0; i < 60; ++i) heavy += u"a" + std::u16string(20, u'\u0301');
  heavy += u"\u2026";
  ASSERT_EQ(issueURL(heavy, std::nullopt), std::nullopt);

  const auto link = titleOnlyIssueURL(heavy);
  ASSERT_TRUE(link);
  EXPECT_LE(link->size(), issueLinkLimit);
  // A further character would add 121: one for the a and 20 times six for the marks. A link
  // shorter than this bound would have had room for it.
  EXPECT_GT(link->size(), issueLinkLimit - 121) << "as many whole characters as fit";
  const std::string character = "a" + [] {
    std::string marks;
    for (int i = 0; i < 20; ++i) marks += "%CC%81";
    return marks;
  }();
  // Whole characters, then the ellipsis.
  std::string expected = address + "title=";
  while (expected.size() + character.size() + 9 <= issueLinkLimit) expected += character;
  EXPECT_EQ(*link, expected + "%E2%80%A6");

  EXPECT_EQ(titleOnlyIssueURL(u"short"), issueURL(u"short", std::nullopt));
  // The address alone is over the limit, so even cutting the title to nothing cannot help.
  EXPECT_EQ(titleOnlyIssueURL(u"t", "https://tracker.example/" + std::string(6000, 'a') + "?"), std::nullopt);
}

TEST(IssueLink, AddressThatIsNoLinkGivesNone) {
  EXPECT_TRUE(issueURL(u"t", u"b", "https://tracker.example/new?"));
  EXPECT_EQ(issueURL(u"t", u"b", "not a link?"), std::nullopt);
  EXPECT_EQ(issueURL(u"t", u"b", "?"), std::nullopt);
}

}  // namespace
}  // namespace quellmar
