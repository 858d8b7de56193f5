/*
 * Checks the arithmetic that carries offsets in a text before a batch of edits over to the text
 * after it. An edit replaces a location and length of the old text, in UTF-16 units, and each
 * expected result adds up the growth or loss of the edits before it. The tables also give edits
 * out of order, so neither computation may count on a sorted list.
 */
#include "desktop/FieldEdit.h"

#include <gtest/gtest.h>

#include <tuple>

namespace quellmar::desktop {
namespace {

FieldEdit edit(std::int64_t location, std::int64_t length, std::u16string replacement) {
  return {{location, length}, std::move(replacement)};
}

TEST(FieldEdit, SortsByLocationKeepingTheOrderOfEqualLocations) {
  // Two edits share location 5 and two share location 1, so a sort that is not stable can fail
  // here.
  std::vector<FieldEdit> edits{edit(5, 0, u"c"), edit(1, 1, u"a"), edit(5, 0, u"d"), edit(1, 0, u"b")};
  FieldEdit::sortByLocation(edits);
  EXPECT_EQ(edits, (std::vector{edit(1, 1, u"a"), edit(1, 0, u"b"), edit(5, 0, u"c"), edit(5, 0, u"d")}));
}

TEST(FieldEdit, ChangedRangesAreWhereTheReplacementsLieInTheNewText) {
  // Given out of order, the edit at 0 turns 4 units into 1, so the one at 10 lands at 10 - 3 = 7.
  const std::vector<std::tuple<const char*, std::vector<FieldEdit>, std::vector<TextRange>>> cases{
      {"a deletion shifts but yields nothing", {edit(2, 3, u"abcde"), edit(10, 2, u"")}, {{2, 5}}},
      {"given out of order", {edit(10, 0, u"xy"), edit(0, 4, u"z")}, {{0, 1}, {7, 2}}},
      {"an earlier deletion moves later ranges back", {edit(0, 3, u""), edit(5, 1, u"ab")}, {{2, 2}}},
      {"surrogate pairs count two units", {edit(0, 1, u"😀"), edit(4, 0, u"é")}, {{0, 2}, {5, 1}}},
      {"none", {}, {}},
  };
  for (const auto& [name, edits, expected] : cases) EXPECT_EQ(FieldEdit::changedRanges(edits), expected) << name;
}

TEST(FieldEdit, MapOffsetMovesAnOldOffsetIntoTheNewText) {
  const auto grow = edit(2, 3, u"abcde");  // 3 units become 5
  // Offset 20 takes +2 and -5 and becomes 17. Offset 11 lies inside 10 to 14, so it goes to the
  // replacement's end: 10 - 2 + 1 = 9.
  const std::vector<std::tuple<const char*, std::int64_t, std::vector<FieldEdit>, std::int64_t>> cases{
      {"after the edit: shifted", 10, {grow}, 12},
      {"inside the replaced range: to its end", 3, {grow}, 7},
      {"at the edit's start: unmoved", 2, {grow}, 2},
      {"at the edit's end: shifted", 5, {grow}, 7},
      {"an insertion at the offset leaves it before the text", 4, {edit(4, 0, u"xx")}, 4},
      {"edits after the offset are ignored", 1, {edit(3, 1, u""), grow}, 1},
      {"two edits before it, given in any order", 20, {edit(15, 5, u""), edit(0, 0, u"ab")}, 17},
      {"inside the second edit, after a shift by the first", 11, {edit(10, 4, u"q"), edit(0, 2, u"")}, 9},
  };
  for (const auto& [name, offset, edits, expected] : cases)
    EXPECT_EQ(FieldEdit::mapOffset(offset, edits), expected) << name;
}

}  // namespace
}  // namespace quellmar::desktop
