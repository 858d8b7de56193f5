/*
 * Checks which part of a corrected text is shown and where its changes are marked. changes()
 * compares an entry's before and after texts and gives ranges as location and length;
 * changeExcerpt() cuts a text around such ranges and gives marks as start and end offsets into the
 * excerpt, a leading "…" included. The later tests feed the first into the second, since both
 * sides of a row have to show the same place.
 */
#include "history/ChangeExcerpt.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"
#include "support/RangePrinter.h"

namespace quellmar {
namespace {

using platform::TextRange;

// `count` characters of ASCII letters, a different one every ten.
std::u16string letters(std::size_t count) {
  // The alphabet repeats only after 260 characters, so a long slice cut one unit off has its
  // letter boundaries elsewhere and fails the comparison.
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<char16_t>(u'a' + (i / 10) % 26));
  return out;
}

// Takes offsets with the end excluded, as an excerpt's ranges hold them, not a location and
// length.
std::u16string slice(std::u16string_view text, std::size_t start, std::size_t end) {
  return std::u16string(text.substr(start, end - start));
}

TEST(ChangeExcerpt, TheCasesOfARow) {
  const std::u16string t180 = letters(180), t181 = letters(181), t500 = letters(500), t1000 = letters(1000);
  const std::u16string t300 = letters(300);
  struct Case {
    const char* name;
    std::u16string_view text;
    std::vector<TextRange> ranges;
    Excerpt expected;
  };
  // The window runs from 90 characters before the first change to 90 after the last, clipped to
  // the text. Changes at 100 and 400, given unsorted, keep 10 to 494; 100 then becomes 91, ten
  // less for the cut and one more for the "…". Without a valid range the first 180 characters
  // stay: 170 + 12 is 182, past the 181 there are.
  const Case cases[] = {
      {"no change, 180 characters", t180, {}, {t180, {}}},
      {"no change, 181 characters", t181, {}, {t180 + u"…", {}}},
      {"one change at 10 of 500", t500, {{10, 3}}, {slice(t500, 0, 103) + u"…", {{10, 13}}}},
      {"changes at 100 and 400 of 1000",
       t1000,
       {{400, 4}, {100, 4}},
       {u"…" + slice(t1000, 10, 494) + u"…", {{91, 95}, {391, 395}}}},
      {"an insertion point", t300, {{50, 0}}, {slice(t300, 0, 140) + u"…", {{50, 50}}}},
      {"a change at the very end", t300, {{300, 0}}, {u"…" + slice(t300, 210, 300), {{91, 91}}}},
      {"a range past the end is dropped", t181, {{170, 12}}, {t180 + u"…", {}}},
      {"a negative range is dropped", t180, {{-1, 2}}, {t180, {}}},
      {"an empty text", u"", {{0, 0}}, {u"", {{0, 0}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(changeExcerpt(c.text, c.ranges), c.expected) << c.name;
}

TEST(ChangeExcerpt, CountsCharactersNotUnits) {
  // 95 two-unit emoji, then the change.
  std::u16string text;
  for (int i = 0; i < 95; ++i) text += u"\U0001F44D";
  text += u"teh and more";
  // Ranges count UTF-16 units, so "teh" is at 190, not 95.
  const Excerpt excerpt = changeExcerpt(text, std::vector<TextRange>{{190, 3}});
  ASSERT_EQ(excerpt.ranges.size(), 1u);
  // Ninety characters of context: five emoji are cut, and "…" stands for them.
  EXPECT_EQ(excerpt.text.substr(0, 3), u"…\U0001F44D");
  EXPECT_EQ(excerpt.text.size(), 1 + 90 * 2 + 12);
  EXPECT_EQ(slice(excerpt.text, excerpt.ranges[0].start, excerpt.ranges[0].end), u"teh");
}

TEST(ChangeExcerpt, AnEndInsideACharacterTakesTheWholeCharacter) {
  const std::u16string coder = u"\U0001F469\u200D\U0001F4BB";  // one character of five units
  const std::u16string text = u"ok " + coder + u" cafe\u0301!";
  struct Case {
    TextRange range;
    std::u16string covered;
  };
  // In units, the emoji is 3 to 7, "cafe" 9 to 12 and the accent 13. A start inside a character
  // moves back and an end moves forward, so {9, 4}, which would end before the accent, ends after
  // it.
  const Case cases[] = {
      {{5, 1}, coder},          // the joiner alone
      {{4, 2}, coder},          // from inside the first scalar
      {{9, 4}, u"cafe\u0301"},  // up to the accent, which belongs to the "e"
      {{13, 0}, u""},           // an insertion point inside "e" + accent moves to its start
  };
  for (const Case& c : cases) {
    const Excerpt excerpt = changeExcerpt(text, std::vector<TextRange>{c.range});
    ASSERT_EQ(excerpt.ranges.size(), 1u);
    EXPECT_EQ(slice(excerpt.text, excerpt.ranges[0].start, excerpt.ranges[0].end), c.covered) << c.range.location;
  }
  // Nothing is cut from so short a text, so 12 is also the place of the "e" in the text itself.
  const Excerpt insertion = changeExcerpt(text, std::vector<TextRange>{{13, 0}});
  EXPECT_EQ(insertion.ranges[0].start, 12u);
}

CorrectionHistory::Entry entry(std::u16string before, std::u16string after) {
  return {.date = std::chrono::system_clock::now(), .before = std::move(before), .after = std::move(after)};
}

TEST(RowChanges, AReplacementAndAnInsertion) {
  const ChangeRanges replaced = changes(entry(u"I saw teh cat", u"I saw the cat"));
  // Only two letters trade places, yet the range covers the whole word.
  EXPECT_EQ(replaced.before, (std::vector<TextRange>{{6, 3}}));
  EXPECT_EQ(replaced.after, (std::vector<TextRange>{{6, 3}}));

  const std::u16string after = u"the black cat";
  const ChangeRanges inserted = changes(entry(u"the cat", after));
  ASSERT_EQ(inserted.before.size(), 1u);
  EXPECT_EQ(inserted.before[0].length, 0);
  const Excerpt shown = changeExcerpt(after, inserted.after);
  ASSERT_EQ(shown.ranges.size(), 1u);
  // Searching for the word leaves open whether a space next to it is part of the range.
  EXPECT_NE(slice(shown.text, shown.ranges[0].start, shown.ranges[0].end).find(u"black"), std::u16string::npos);
}

// With no range in the after text, its excerpt would be the text's start
// while "Before" shows a place far into it.
TEST(RowChanges, ADeletionFarIntoTheTextShowsTheSamePlaceInBoth) {
  // Puts the change some 300 units in, far beyond the 90 characters kept before it, so both
  // excerpts are cut in front.
  std::u16string head;
  for (int i = 0; i < 60; ++i) head += u"word ";
  const std::u16string before = head + u"very very good end of it all";
  const std::u16string after = head + u"very good end of it all";
  const ChangeRanges found = changes(entry(before, after));
  ASSERT_EQ(found.before.size(), 1u);
  ASSERT_EQ(found.after.size(), 1u);
  EXPECT_EQ(found.after[0].length, 0);
  EXPECT_EQ(found.after[0].location, found.before[0].location);

  const Excerpt beforeExcerpt = changeExcerpt(before, found.before);
  const Excerpt afterExcerpt = changeExcerpt(after, found.after);
  EXPECT_EQ(afterExcerpt.text.substr(0, 1), u"…");
  EXPECT_EQ(beforeExcerpt.text.substr(0, 40), afterExcerpt.text.substr(0, 40));
  EXPECT_EQ(afterExcerpt.ranges[0].start, beforeExcerpt.ranges[0].start);
}

TEST(RowChanges, UnchangedTextHasNoRanges) {
  EXPECT_EQ(changes(entry(u"all fine", u"all fine")), ChangeRanges{});
}

}  // namespace
}  // namespace quellmar
