/*
 * Compares the fast matching of two key lists with a plain table version that gives a longest
 * common subsequence and a fixed choice among equals. Random lists go through both, while small
 * lists pin the tie rule and the key that matches nothing.
 */
#include "pipeline/TextDiffMatching.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quellmar::TextDiff {

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Match& match, std::ostream* os) { *os << "(" << match.source << ", " << match.target << ")"; }

namespace {

using Keys = std::vector<std::int32_t>;

// The matching as defined: the full suffix table, then the walk from the front.
std::vector<Match> fullTableMatches(const Keys& source, const Keys& target) {
  if (source.empty() || target.empty()) return {};
  const auto match = [&](std::size_t i, std::size_t j) { return source[i] != kUnmatchable && source[i] == target[j]; };
  // Cell (i, j) holds the most matches possible from there to both ends. The extra row and column
  // of zeros let i + 1 and j + 1 be read without a bounds check.
  std::vector<std::vector<int>> table(source.size() + 1, std::vector<int>(target.size() + 1, 0));
  for (std::size_t i = source.size(); i-- > 0;) {
    for (std::size_t j = target.size(); j-- > 0;) {
      table[i][j] = match(i, j) ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  std::vector<Match> found;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < source.size() && j < target.size()) {
    if (match(i, j)) {
      found.push_back({i++, j++});
    } else if (table[i + 1][j] < table[i][j + 1]) {
      ++j;
    } else {
      ++i;
    }
  }
  return found;
}

TEST(TextDiffMatches, PassOverTheSourceAtomFirstOnATie) {
  // "one two" against "two one": atoms one, space, two / two, space, one.
  EXPECT_EQ(matches(Keys{0, kUnmatchable, 1}, Keys{1, kUnmatchable, 0}), (std::vector<Match>{{2, 0}}));
}

TEST(TextDiffMatches, UnmatchableKeysNeverMatchEachOther) {
  EXPECT_TRUE(matches(Keys{kUnmatchable, kUnmatchable}, Keys{kUnmatchable}).empty());
  EXPECT_TRUE(matches(Keys{}, Keys{1}).empty());
}

TEST(TextDiffMatches, EqualTheFullTableOnRandomLists) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    // At most six different keys, so ties are frequent.
    const std::uint32_t alphabet = 1 + random() % 6;
    const auto list = [&] {
      // Long lists span several 64-bit words of a bit row.
      Keys keys(random() % (round % 4 == 0 ? 300 : 40));
      for (std::int32_t& key : keys) {
        key = random() % 5 < 2 ? kUnmatchable : static_cast<std::int32_t>(random() % alphabet);
      }
      return keys;
    };
    const Keys source = list();
    const Keys target = list();
    ASSERT_EQ(matches(source, target), fullTableMatches(source, target)) << "round " << round;
  }
}

// The match lies past 65535, beyond 16-bit positions. Key 4 has no partner. A full table would
// need about 4.9 billion cells, so the result is written out by hand.
TEST(TextDiffMatches, FoldLongRunsOfUnmatchableAtoms) {
  Keys source(70000, kUnmatchable);
  Keys target(70000, kUnmatchable);
  source[65600] = 3;
  source[100] = 4;
  target[10] = 3;
  EXPECT_EQ(matches(source, target), (std::vector<Match>{{65600, 10}}));
}

}  // namespace
}  // namespace quellmar::TextDiff
