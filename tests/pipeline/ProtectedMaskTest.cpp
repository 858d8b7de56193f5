/*
 * Checks the round trip that keeps protected text away from a model: maskProtected swaps ranges
 * for numbered markers, and unmaskProtected puts the texts back or gives nothing when the markers
 * did not survive. The marker form belongs to the masked chunk, because a text that already holds
 * something like a marker needs another prefix.
 */
#include "pipeline/ProtectedMask.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

using text::Range;

struct MaskCase {
  const char* name;
  std::u16string text;
  std::vector<Range> ranges;
  MaskedChunk masked;
};

TEST(MaskProtected, MergesRangesAndNumbersMarkersInTextOrder) {
  // Ranges are half-open and may come in any order. In the third case {4, 7} is `x` and {12, 14}
  // is @y; the earlier one becomes ZQX0 although it is listed second. Overlaps merge first: {1, 4}
  // and {2, 6} become 1 to 6, "bcdef", under one marker.
  const std::vector<MaskCase> cases{
      {"no ranges", u"plain text", {}, {u"plain text", {}}},
      {"only empty ranges", u"plain text", {{2, 2}, {0, 0}}, {u"plain text", {}}},
      {"markers in place, no spaces added", u"see `x` and @y", {{12, 14}, {4, 7}}, {u"see ZQX0 and ZQX1", {u"`x`", u"@y"}}},
      {"overlapping ranges", u"abcdefgh", {{1, 4}, {2, 6}}, {u"aZQX0gh", {u"bcdef"}}},
      {"touching ranges", u"abcdefgh", {{3, 5}, {1, 3}}, {u"aZQX0fgh", {u"bcde"}}},
      {"contained and duplicate ranges", u"abcdefgh", {{1, 7}, {2, 3}, {1, 7}}, {u"aZQX0h", {u"bcdefg"}}},
      {"whole text", u"@all", {{0, 4}}, {u"ZQX0", {u"@all"}}},
      {"NUL and unpaired surrogates kept", std::u16string{u'a', u'\0', char16_t(0xDC00), u'b'}, {{1, 3}},
       {u"aZQX0b", {std::u16string{u'\0', char16_t(0xDC00)}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(maskProtected(c.text, c.ranges), c.masked) << c.name;
}

TEST(UnmaskProtected, RestoresEachMarkerExactlyOnce) {
  const std::vector<std::u16string> two{u"`x`", u"@y"};
  struct Case {
    const char* name;
    std::u16string reply;
    std::vector<std::u16string> protectedTexts;
    std::optional<std::u16string> restored;
  };
  // Order and letter case may change, but each marker must appear exactly once, otherwise there is
  // no result. With no protected texts the reply comes back untouched, even if it holds a marker.
  const std::vector<Case> cases{
      {"both markers", u"See ZQX0 and ZQX1.", two, u"See `x` and @y."},
      {"markers moved", u"ZQX1 then ZQX0", two, u"@y then `x`"},
      {"marker in another case", u"see zqx0 and Zqx1", two, u"see `x` and @y"},
      {"marker lost", u"See and ZQX1.", two, std::nullopt},
      {"marker doubled", u"ZQX0 ZQX0 ZQX1", two, std::nullopt},
      {"doubled in another case", u"ZQX0 zqx0 ZQX1", two, std::nullopt},
      {"marker altered", u"ZQX 0 ZQX1", two, std::nullopt},
      {"no protected texts", u"left as ZQX0 is", {}, u"left as ZQX0 is"},
  };
  for (const auto& c : cases) EXPECT_EQ(unmaskProtected(c.reply, c.protectedTexts), c.restored) << c.name;
}

TEST(UnmaskProtected, HighMarkersAreRestoredBeforeTheirPrefixes) {
  std::u16string text;
  std::vector<Range> ranges;
  // Twelve spans give markers up to ZQX11, so ZQX1 is also the start of ZQX10 and ZQX11. Replacing
  // it first would break those two.
  for (std::size_t i = 0; i < 12; ++i) {
    // The range is taken before the text grows: 0 to 3, then 4 to 7, and so on.
    ranges.push_back({text.size(), text.size() + 3});
    text += u"#t" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u" ";
  }
  const MaskedChunk masked = maskProtected(text, ranges);
  EXPECT_EQ(masked.protectedTexts.size(), 12u);
  EXPECT_EQ(unmaskProtected(masked.text, masked.protectedTexts), text);
}

// Texts that already hold a marker, protected texts that hold one, and a
// digit after a marker that would read as a later marker: each masks to
// markers of its own and comes back whole.
TEST(MaskProtected, EveryTextUnmasksToItselfAndHidesItsProtectedTexts) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<Range> ranges;
    std::u16string prefix;
    std::size_t width;
  };
  std::vector<Case> cases{
      {"marker before a protected span", u"ZQX0 then `x`", {{10, 13}}, u"ZQXX", 1},
      {"marker in another case after it", u"`x` then zqx0", {{0, 3}}, u"ZQXX", 1},
      {"both prefixes taken", u"ZQX0 and zqxx0 then `x`", {{20, 23}}, u"ZQXXX", 1},
      {"marker inside a later protected span", u"`x` and `ZQX0`", {{0, 3}, {8, 14}}, u"ZQXX", 1},
      {"no marker, ordinary text", u"see `x` and @y", {{4, 7}, {12, 14}}, u"ZQX", 1},
  };
  // Thirteen spans, the second followed by "2": ZQX1 then "2" reads as ZQX12.
  Case digits{"digit after a marker", u"", {}, u"ZQX", 2};
  // Thirteen is the smallest number that makes ZQX12 a real marker, since numbering starts at 0.
  for (std::size_t i = 0; i < 13; ++i) {
    digits.ranges.push_back({digits.text.size(), digits.text.size() + 3});
    digits.text += i == 1 ? u"`b`2 " : u"`a` ";
  }
  cases.push_back(digits);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MaskedChunk masked = maskProtected(c.text, c.ranges);
    EXPECT_EQ(masked.markers, (MarkerForm{c.prefix, c.width}));
    // The form has to be handed back, as the prefix differs from case to case.
    EXPECT_EQ(unmaskProtected(masked.text, masked.protectedTexts, masked.markers), c.text);
    // In these cases backticks occur only inside protected spans, so one left over means a span
    // was not masked.
    EXPECT_EQ(masked.text.find(u'`'), std::u16string::npos) << "a protected text reached the model";
  }
}

}  // namespace
}  // namespace quellmar
