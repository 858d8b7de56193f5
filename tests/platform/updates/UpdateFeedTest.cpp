/*
 * Follows update data through its stages without network or disk: feed XML is parsed into items,
 * an item is checked and turned into an offer, and the newest suitable item is picked for a
 * running build. The parser keeps enclosure values as text, and the offer tests cover turning them
 * into usable values. Most tests are tables whose rows change one thing, so a failing row points
 * at one rule. The address rules have a table of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "UpdateFixtures.h"
#include "platform/updates/UpdateAddress.h"
#include "platform/updates/linux/UpdateFeed.h"
#include "platform/updates/UpdateOffer.h"
#include "platform/updates/UpdateSelection.h"

namespace quellmar::platform {
namespace {

using testing::FeedEntry;
using testing::feedXml;

// Baseline for the feed tests. Notes and channel are left to the defaults of FeedEntry, which the
// expected item in the first test depends on.
const FeedEntry goodEntry{.build = 7,
                          .version = "0.2.0",
                          .url = "https://updates.example/quellmar-0.2.0.tar",
                          .length = "1234",
                          .signature = "c2ln"};

TEST(UpdateFeedTest, ReadsEveryFieldOfEachItem) {
  FeedEntry beta = goodEntry;
  beta.build = 8;
  beta.version = "0.3.0 Beta 1";
  beta.channel = "beta";
  // The markup characters are escaped by feedXml and must come back as plain characters, with the
  // line break kept.
  beta.notes = "Line one.\nLine <two> & more.";
  const auto items = parseUpdateFeed(feedXml({goodEntry, beta}));
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 2u);
  // The length stays the text "1234" at this stage. Leaving channel out of the expected item also
  // asserts that the release item has none.
  EXPECT_EQ((*items)[0], (UpdateItem{.build = 7,
                                     .displayVersion = "0.2.0",
                                     .notes = "Fixes and improvements.",
                                     .enclosure = UpdateEnclosure{goodEntry.url, "1234", "c2ln"}}));
  EXPECT_EQ((*items)[1].channel, "beta");
  EXPECT_EQ((*items)[1].notes, "Line one.\nLine <two> & more.");
}

// The prefix here is "u" while feedXml writes "update", so elements have to be matched by
// namespace address and not by prefix.
TEST(UpdateFeedTest, ReadsNotesInCharacterDataAsTheyStand) {
  const std::string xml = fmt::format(
      "<rss version=\"2.0\" xmlns:u=\"{}\"><channel><item><u:build>3</u:build><u:version>1</u:version>"
      "<description><![CDATA[<b>not markup</b>]]></description></item></channel></rss>",
      updateFeedNamespace);
  const auto items = parseUpdateFeed(xml);
  ASSERT_TRUE(items.has_value());
  EXPECT_EQ(items->at(0).notes, "<b>not markup</b>");
  // A missing enclosure is no parse error; UpdateOffer::from is what refuses such an item.
  EXPECT_FALSE(items->at(0).enclosure.has_value());
}

// The foreign build number 99 stands both beside the item and ahead of the real one inside it.
// Matching on the local name alone could pick it up instead of 3.
TEST(UpdateFeedTest, IgnoresElementsOfOtherNamespacesAndUnknownElements) {
  const std::string xml = fmt::format(
      "<rss version=\"2.0\" xmlns:u=\"{}\" xmlns:o=\"urn:other\"><channel><o:build>99</o:build>"
      "<item><o:build>99</o:build><u:build>3</u:build><pubDate>today</pubDate><u:version>1</u:version>"
      "</item></channel></rss>",
      updateFeedNamespace);
  const auto items = parseUpdateFeed(xml);
  ASSERT_TRUE(items.has_value());
  EXPECT_EQ(items->at(0).build, 3u);
}

TEST(UpdateFeedTest, RefusesFeedsThatAreNotPlainUtf8Rss) {
  const std::string good = feedXml({goodEntry});
  // Expanded, a is 10 characters, b is 70 and c is 490. That is far below the size limit, so the
  // refusal cannot come from size.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]><rss version=\"2.0\"><channel><title>&c;</title></channel></rss>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"file:///etc/passwd\"><rss version=\"2.0\"><channel/></rss>";
  // Rows are built so that the named flaw is what counts. The ISO-8859-1 feed holds only ASCII
  // bytes, leaving the declaration as its difference. In the non-UTF-8 row, 0xE9 would begin a
  // three-byte sequence but "<" follows. Spaces after the root are legal XML, so the last row,
  // which exceeds the limit by the length of the good feed, can fail only on size.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an entity bomb", bomb},
      {"an external document type", external},
      {"an undeclared entity", "<rss version=\"2.0\"><channel><title>&nope;</title></channel></rss>"},
      {"a truncated feed", good.substr(0, good.size() / 2)},
      {"bytes that are not UTF-8", "<rss version=\"2.0\"><channel><title>caf\xe9</title></channel></rss>"},
      {"another declared encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss version=\"2.0\"><channel/></rss>"},
      {"a root other than rss", "<feed><channel/></feed>"},
      {"an item without a build number",
       fmt::format("<rss xmlns:u=\"{}\"><channel><item><u:version>1</u:version></item></channel></rss>",
                   updateFeedNamespace)},
      {"a build number that is not decimal",
       fmt::format("<rss xmlns:u=\"{}\"><channel><item><u:build>-3</u:build></item></channel></rss>",
                   updateFeedNamespace)},
      {"two enclosures",
       fmt::format("<rss xmlns:u=\"{}\"><channel><item><u:build>3</u:build><enclosure url=\"a\"/>"
                   "<enclosure url=\"b\"/></item></channel></rss>",
                   updateFeedNamespace)},
      {"text after the root", good + "trailing"},
      {"an empty document", ""},
      {"more than 1 MB", good + std::string(maximumFeedBytes, ' ')},
  };
  for (const auto& test : cases) {
    const auto items = parseUpdateFeed(test.bytes);
    EXPECT_EQ(items, std::unexpected(UpdateError::feedUnreadable)) << test.what;
  }
}

TEST(UpdateOfferTest, AcceptsPrintableVersionsOfAtMost64Characters) {
  // The limit is inclusive: 64 nines pass and 65 fail. Letters and signs outside ASCII are fine,
  // but blank text, control characters and line separators are not. The override matters because
  // "gnp.exe" after it would be displayed as "exe.png".
  const struct {
    std::string version;
    bool accepted;
  } cases[] = {
      {"0.2.0", true},
      {"2.0 Beta 3", true},
      {"Größe 1.0 ✓", true},
      {std::string(64, '9'), true},
      {std::string(65, '9'), false},
      {"", false},
      {"   ", false},
      {"1.0\n2.0", false},
      {"1.0\x1b[31m", false},
      {"1.0\u202egnp.exe", false},  // a right-to-left override
      {"1.0\u2028", false},
  };
  for (const auto& test : cases) {
    // Everything but the version is valid, so the verdict rests on the version alone.
    UpdateItem item{.build = 9, .displayVersion = test.version,
                    .enclosure = UpdateEnclosure{"https://u.example/a.tar", "10", "c2ln"}};
    const auto offer = UpdateOffer::from(item);
    EXPECT_EQ(offer.has_value(), test.accepted) << test.version;
    if (!test.accepted) {
      EXPECT_EQ(offer.error(), UpdateError::feedUnreadable) << test.version;
    }
  }
}

TEST(UpdateOfferTest, NeedsAnArchiveFromAnAllowedAddressWithLengthAndSignature) {
  // An error of nullopt marks a row that must be accepted. A missing signature gives notVerified,
  // whereas a missing archive, a bad address or a bad length gives feedUnreadable.
  const struct {
    const char* what;
    std::optional<UpdateEnclosure> enclosure;
    std::optional<UpdateError> error;
  } cases[] = {
      {"a good archive", UpdateEnclosure{"https://u.example/a.tar", "10", "c2ln"}, std::nullopt},
      {"the loopback address", UpdateEnclosure{"http://127.0.0.1:8080/a.tar", "10", "c2ln"}, std::nullopt},
      {"no archive", std::nullopt, UpdateError::feedUnreadable},
      {"a file address", UpdateEnclosure{"file:///tmp/a.tar", "10", "c2ln"}, UpdateError::feedUnreadable},
      {"plain http elsewhere", UpdateEnclosure{"http://u.example/a.tar", "10", "c2ln"}, UpdateError::feedUnreadable},
      {"no length", UpdateEnclosure{"https://u.example/a.tar", "", "c2ln"}, UpdateError::feedUnreadable},
      {"a zero length", UpdateEnclosure{"https://u.example/a.tar", "0", "c2ln"}, UpdateError::feedUnreadable},
      {"a length with a sign", UpdateEnclosure{"https://u.example/a.tar", "+10", "c2ln"}, UpdateError::feedUnreadable},
      {"no signature", UpdateEnclosure{"https://u.example/a.tar", "10", ""}, UpdateError::notVerified},
  };
  for (const auto& test : cases) {
    const auto offer = UpdateOffer::from(UpdateItem{.build = 9, .displayVersion = "1.0", .enclosure = test.enclosure});
    if (test.error) {
      EXPECT_EQ(offer, std::unexpected(*test.error)) << test.what;
    } else {
      ASSERT_TRUE(offer.has_value()) << test.what;
      // The length is now a number. All accepted rows share this check, so a new accepted row must
      // also use the length "10".
      EXPECT_EQ(offer->archiveLength, 10u);
    }
  }
}

TEST(UpdateAddressTest, AllowsHttpsAndLoopbackHttpOnly) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://updates.example/feed.xml", true},
      {"HTTPS://updates.example", true},
      {"http://127.0.0.1:4000/feed.xml", true},
      {"http://127.0.0.1/feed.xml", true},
      {"http://updates.example/feed.xml", false},
      {"http://127.0.0.1.example/feed.xml", false},
      {"http://127.0.0.1@evil.example/feed.xml", false},
      {"file:///etc/passwd", false},
      {"ftp://updates.example/feed.xml", false},
      {"https://", false},
      {"https://updates.example/a b", false},
  };
  for (const auto& test : cases) EXPECT_EQ(isAllowedUpdateAddress(test.url), test.allowed) << test.url;
}

TEST(UpdateSelectionTest, PicksTheNewestItemOfAnAllowedChannelAboveTheRunningBuild) {
  // The list is out of order and holds build 9 twice, so the result must come from comparing
  // builds, and on a tie the first item wins.
  const std::vector<UpdateItem> items{
      {.build = 5, .displayVersion = "older"},
      {.build = 12, .displayVersion = "beta", .channel = "beta"},
      {.build = 9, .displayVersion = "release"},
      {.build = 9, .displayVersion = "release again"},
      {.build = 20, .displayVersion = "nightly", .channel = "nightly"},
  };
  // Items without a channel are open to everyone; others need their channel in the set. Running 6
  // with beta allowed gives 12, not the nightly 20. Running 12 or 9 gives nothing where the best
  // allowed build is merely equal, as a newer build must be strictly greater.
  const struct {
    std::uint64_t running;
    std::set<std::string> channels;
    const char* expected;
  } cases[] = {
      {6, {}, "release"},
      {6, {"beta"}, "beta"},
      {12, {"beta"}, nullptr},
      {9, {}, nullptr},
      {4, {}, "release"},
  };
  for (const auto& test : cases) {
    const UpdateItem* newest = newestUpdate(items, test.running, test.channels);
    if (!test.expected) {
      EXPECT_EQ(newest, nullptr) << test.running;
    } else {
      ASSERT_NE(newest, nullptr) << test.running;
      EXPECT_EQ(newest->displayVersion, test.expected) << test.running;
    }
  }
}

}  // namespace
}  // namespace quellmar::platform
