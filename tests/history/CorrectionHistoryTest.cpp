/*
 * Checks how the correction history ages, caps, clears and announces its entries, newest first and
 * in memory. The fixture gives the history a clock that reads a plain variable, so a test moves
 * time by assigning it, and counts the notifications of the two observed values, entries and
 * retention. Most expectations pair the surviving dates with that count, because a prune that
 * drops nothing must stay silent. Entries come in either through record(), which prunes, or
 * straight into the observed list, which leaves pruning to the test.
 */
#include "history/CorrectionHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using Entry = CorrectionHistory::Entry;
using R = HistoryRetention;

// A fixed time, so that ages depend on the test alone and not on the real clock.
const Date start = Date{} + 1000h;

// The check has to depend on a template parameter: outside a template, an invalid expression in a
// requires would be a compile error instead of false.
template <typename E>
concept MadeWithoutADate = requires { E{.before = u"teh", .after = u"the"}; };
static_assert(!MadeWithoutADate<Entry>, "an entry must be given its date");

class CorrectionHistoryTest : public ::testing::Test {
 protected:
  // Declared before the history, whose clock reads it at each call. The subscriptions come last
  // and so are destroyed first, while the history and the counters they use still exist.
  Date now = start;
  CorrectionHistory history{[this] { return now; }};
  int entryChanges = 0;
  int retentionChanges = 0;
  platform::Subscription watchEntries =
      history.entries().observe([this](const std::vector<Entry>&) { ++entryChanges; });
  platform::Subscription watchRetention =
      history.retention().observe([this](const HistoryRetention&) { ++retentionChanges; });

  // Adds entries at the back (oldest last) without pruning; resets the change count.
  void append(const std::vector<Date>& dates) {
    // Goes around record(), so expired or surplus entries can stand in the list until a test
    // prunes.
    history.entries().update([&](std::vector<Entry>& entries) {
      for (Date date : dates) entries.push_back(Entry{.date = date, .before = u"teh", .after = u"the"});
    });
    entryChanges = 0;
  }

  std::vector<Date> dates() const {
    std::vector<Date> out;
    for (const Entry& entry : history.entries().get()) out.push_back(entry.date);
    return out;
  }
};

TEST(HistoryRetention, StoredFormsLimitsAndSummaries) {
  struct Case {
    R retention;
    std::string_view stored;
    std::optional<std::chrono::seconds> limit;
    std::string_view summary;
  };
  const Case cases[] = {
      {R::off, "off", std::nullopt, "History is off."},
      {R::oneHour, "oneHour", 3600s, "Kept in memory for 1 hour, then dropped. Never written to disk."},
      {R::threeHours, "threeHours", 10800s, "Kept in memory for 3 hours, then dropped. Never written to disk."},
      {R::eightHours, "eightHours", 28800s, "Kept in memory for 8 hours, then dropped. Never written to disk."},
      {R::untilQuit, "untilQuit", std::nullopt, "Kept until Quellmar quits. Never written to disk."},
  };
  // Stops here on a mismatch, since the loop indexes both lists; it also makes a new retention
  // fail until it has a row. No age limit is given for both off and untilQuit, so the limit alone
  // can't tell them apart.
  ASSERT_EQ(allCases<R>().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(allCases<R>()[i], c.retention);
    EXPECT_EQ(rawValue(c.retention), c.stored);
    EXPECT_EQ(fromRawValue<R>(c.stored), c.retention);
    EXPECT_EQ(ageLimit(c.retention), c.limit) << c.stored;
    EXPECT_EQ(summary(c.retention), c.summary);
  }
  // Stored forms match exactly: neither letter case nor a trailing space is forgiven.
  for (std::string_view other : {"", "OneHour", "threehours", "off "}) EXPECT_EQ(fromRawValue<R>(other), std::nullopt);
}

TEST_F(CorrectionHistoryTest, StartsWithThreeHoursAndNoEntries) {
  EXPECT_EQ(history.retention().get(), R::threeHours);
  EXPECT_TRUE(history.entries().get().empty());
}

TEST_F(CorrectionHistoryTest, CutOffIsInclusiveAndPruningIsOneChange) {
  // The limit is 10800 s: an entry of exactly that age stays, one 1 ms older goes. The older one
  // stands in front of it, so pruning can't just cut the list at the first expired entry.
  append({start - 1s, start - 10800s - 1ms, start - 10800s, start - 5h, start - 10h});
  history.prune();
  EXPECT_EQ(dates(), (std::vector<Date>{start - 1s, start - 10800s}));
  EXPECT_EQ(entryChanges, 1);

  history.prune();
  EXPECT_EQ(entryChanges, 1);
}

TEST_F(CorrectionHistoryTest, CapKeepsTheNewestFifty) {
  // Without this the three-hour default would drop these entries, which are 1 to 50 days old,
  // before the cap mattered.
  history.setRetention(R::untilQuit);
  std::vector<Date> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(start - std::chrono::hours(24 * (i + 1)));
  append(fifty);
  history.prune();
  EXPECT_EQ(dates(), fifty);
  EXPECT_EQ(entryChanges, 0);

  const Entry newest{.date = start, .before = u"a", .after = u"b", .editCount = 1};
  history.entries().update([&](std::vector<Entry>& entries) { entries.insert(entries.begin(), newest); });
  entryChanges = 0;
  history.prune();
  ASSERT_EQ(history.entries().get().size(), 50u);
  EXPECT_EQ(history.entries().get().front(), newest);
  // Of 51 entries the last, fifty[49], is dropped, which leaves fifty[48] at the back.
  EXPECT_EQ(history.entries().get().back().date, fifty[48]);
  EXPECT_EQ(entryChanges, 1);
}

TEST_F(CorrectionHistoryTest, AgeAndCapAreSeparateChanges) {
  history.setRetention(R::oneHour);
  std::vector<Date> many(55, start - 30min);
  many.push_back(start - 2h);
  append(many);
  history.prune();
  EXPECT_EQ(dates(), std::vector<Date>(50, start - 30min));
  // Age goes first: 56 entries become 55, then the cap makes them 50. The other way round, the cap
  // would already remove the two-hour-old entry at the back and there would be one change.
  EXPECT_EQ(entryChanges, 2);
}

TEST_F(CorrectionHistoryTest, ShorterRetentionDropsOldEntriesAtOnce) {
  history.setRetention(R::untilQuit);
  append({start - 10min, start - 61min, start - 30 * 24h});
  // No prune() follows: the change of retention itself has to drop the entries aged 61 minutes and
  // 30 days.
  history.setRetention(R::oneHour);
  EXPECT_EQ(dates(), (std::vector<Date>{start - 10min}));
  EXPECT_EQ(retentionChanges, 2);
}

TEST_F(CorrectionHistoryTest, OffEmptiesAndNothingComesBack) {
  append({start - 1min, start - 2min});
  history.setRetention(R::off);
  EXPECT_TRUE(history.entries().get().empty());
  EXPECT_EQ(history.retention().get(), R::off);
  history.setRetention(R::untilQuit);
  EXPECT_TRUE(history.entries().get().empty());
  // The one change is the emptying by off; switching to untilQuit finds nothing to drop.
  EXPECT_EQ(entryChanges, 1);
}

TEST_F(CorrectionHistoryTest, AssigningTheSameRetentionDoesNotPrune) {
  append({start - 1min, start - 4h});
  history.setRetention(R::threeHours);
  // The four-hour-old entry is past the limit and still there, which shows that setting an equal
  // value does no work. The prune an hour later removes it.
  EXPECT_EQ(dates().size(), 2u);
  EXPECT_EQ(retentionChanges, 0);
  EXPECT_EQ(entryChanges, 0);

  now = start + 1h;
  history.prune();
  EXPECT_EQ(dates(), (std::vector<Date>{start - 1min}));
}

TEST_F(CorrectionHistoryTest, ClearKeepsTheRetention) {
  history.setRetention(R::eightHours);
  history.clear();
  // Clearing an empty history tells the observers nothing.
  EXPECT_EQ(entryChanges, 0);
  append({start});
  history.clear();
  EXPECT_TRUE(history.entries().get().empty());
  EXPECT_EQ(history.retention().get(), R::eightHours);
  EXPECT_EQ(entryChanges, 1);
}

TEST(CorrectionHistoryEntry, EqualityIncludesTheIdentifier) {
  const Entry a{.date = start, .before = u"x", .after = u"y"};
  Entry copy = a;
  EXPECT_EQ(copy, a);
  // Same date and texts as the first entry, but built separately, so its identifier differs; a
  // copy keeps the identifier.
  const Entry twin{.date = start, .before = u"x", .after = u"y"};
  EXPECT_NE(twin, a);
  copy.models.push_back("On-device");
  EXPECT_NE(copy, a);
}

TEST_F(CorrectionHistoryTest, RecordInsertsAtTheFrontWithoutCopyingAndPrunes) {
  // Long enough to be stored outside the string object, so a move keeps its address, while a copy
  // would get another buffer. A short string could sit inside the object and change address even
  // when moved.
  const std::u16string longText(10'000, u'x');
  history.record(Entry{.date = start - 1min, .before = longText, .after = u"y"});
  const char16_t* heldText = history.entries().get().front().before.data();
  entryChanges = 0;

  const Entry newest{.date = start, .before = u"a", .after = u"b", .editCount = 1};
  history.record(newest);
  ASSERT_EQ(history.entries().get().size(), 2u);
  EXPECT_EQ(history.entries().get().front(), newest);
  EXPECT_EQ(history.entries().get().back().before.data(), heldText);
  EXPECT_EQ(entryChanges, 1);

  now = start + 3h;
  history.record(Entry{.date = now, .before = u"c", .after = u"d"});
  // At three hours on, the entry dated start is exactly at the limit and stays; the one a minute
  // older goes.
  EXPECT_EQ(dates(), (std::vector<Date>{start + 3h, start}));

  history.setRetention(R::off);
  entryChanges = 0;
  history.record(Entry{.date = now, .before = u"e", .after = u"f"});
  EXPECT_TRUE(history.entries().get().empty());
  // With history off, the entry isn't even added and removed again, which observers would have
  // seen.
  EXPECT_EQ(entryChanges, 0);
}

// A clock set back leaves entries dated ahead of it; pruning dates them now,
// or they would outlive every retention.
TEST_F(CorrectionHistoryTest, AnEntryDatedAheadAgesFromTheFirstPruneThatSeesIt) {
  history.setRetention(R::oneHour);
  append({start + 30 * 24h, start - 10min});
  history.prune();
  EXPECT_EQ(dates(), (std::vector<Date>{start, start - 10min}));
  EXPECT_EQ(entryChanges, 1);

  // The entry once dated ahead now counts as 61 minutes old and the other as 71, so both are past
  // the hour.
  now = start + 61min;
  history.prune();
  EXPECT_TRUE(dates().empty());
}

}  // namespace
}  // namespace quellmar
