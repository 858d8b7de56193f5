/*
 * Checks how text is cut into grapheme clusters, with offsets counted in UTF-16 units. One table
 * of texts and boundaries feeds the parameterized test, which derives from it the expected count,
 * the answer for each offset and the neighbours of each boundary. Separate tests cover ranges,
 * prefix offsets and a lone surrogate.
 */
#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

#include "support/TestCaseName.h"

namespace quellmar::text {
namespace {

struct GraphemeCase {
  const char* name;
  std::u16string text;
  // Ascending, from 0 to the length of the text. Empty text has the single boundary 0, so the
  // count of characters is the size less one even there.
  std::vector<std::size_t> boundaries;
};

// Found by googletest, which then shows the name of a failing case instead of its raw members.
void PrintTo(const GraphemeCase& c, std::ostream* os) { *os << c.name; }

class GraphemeBoundaries : public testing::TestWithParam<GraphemeCase> {};

TEST_P(GraphemeBoundaries, FollowExtendedClusters) {
  const auto& c = GetParam();
  EXPECT_EQ(graphemeBoundaries(c.text), c.boundaries);
  EXPECT_EQ(graphemeCount(c.text), c.boundaries.size() - 1);
  // Includes the end of the text, which is a boundary, and the offsets within a cluster, which are
  // not: for "a\r\nb", offset 2 has to be refused.
  for (std::size_t offset = 0; offset <= c.text.size(); ++offset) {
    const bool expected = std::find(c.boundaries.begin(), c.boundaries.end(), offset) != c.boundaries.end();
    EXPECT_EQ(isGraphemeBoundary(c.text, offset), expected) << "offset " << offset;
  }
  const std::u16string_view text = c.text;
  for (std::size_t k = 0; k < c.boundaries.size(); ++k) {
    const std::size_t at = c.boundaries[k];
    const std::u16string_view before = k == 0 ? std::u16string_view{} : text.substr(c.boundaries[k - 1], at - c.boundaries[k - 1]);
    const std::u16string_view after =
        k + 1 == c.boundaries.size() ? std::u16string_view{} : text.substr(at, c.boundaries[k + 1] - at);
    EXPECT_EQ(characterBefore(text, at), before) << "boundary " << at;
    EXPECT_EQ(characterAfter(text, at), after) << "boundary " << at;
  }
}

// The family takes 2+1+2+1+2 = 8 units and is one character. Four regional indicators of 2 units
// each pair up into two flags, hence 0, 4, 8.
INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeBoundaries,
    testing::Values(GraphemeCase{"empty", u"", {0}}, GraphemeCase{"ascii", u"ab", {0, 1, 2}},
                    GraphemeCase{"combining", u"e\u0301x", {0, 2, 3}},
                    GraphemeCase{"crlf", u"a\r\nb", {0, 1, 3, 4}},
                    GraphemeCase{"crlf and lone cr", u"\r\n\r\ra\n\r", {0, 2, 3, 4, 5, 6, 7}},
                    GraphemeCase{"crlf beside accents", u"\r\n\u00E9\r\n", {0, 2, 3, 5}},
                    // family: man ZWJ woman ZWJ girl, each a surrogate pair
                    GraphemeCase{"zwj", u"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 8, 9}},
                    GraphemeCase{"flags", u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 4, 8}},
                    GraphemeCase{"ascii next to others", u"ab\u0301c\r\n\U0001F600d\r", {0, 1, 3, 4, 6, 8, 9, 10}},
                    GraphemeCase{"sharp s", u"Stra\u00DFe", {0, 1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return caseName(info); });

TEST(Graphemes, RangesAndPrefixOffsets) {
  const std::u16string text = u"a\U0001F600b";
  const std::vector<Range> expected{{0, 1}, {1, 3}, {3, 4}};
  EXPECT_EQ(graphemeRanges(text), expected);
  EXPECT_EQ(offsetAfterGraphemes(text, 0), 0u);
  EXPECT_EQ(offsetAfterGraphemes(text, 2), 3u);
  // A count beyond the three characters stops at the end of the text.
  EXPECT_EQ(offsetAfterGraphemes(text, 9), 4u);
}

TEST(Graphemes, UnpairedSurrogateIsOneCharacter) {
  const std::u16string text{u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(graphemeCount(text), 3u);
}

}  // namespace
}  // namespace quellmar::text
