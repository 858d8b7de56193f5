/*
 * Checks the conversion between UTF-16 offsets and the offsets a toolkit uses, which may count
 * code points or UTF-16 units. The unit is worked out by comparing the reported character count
 * with the text's length in each unit. Offsets that fall inside a surrogate pair or outside the
 * text convert to nothing.
 */
#include "platform/accessibility/linux/ToolkitOffsets.h"

#include <gtest/gtest.h>

namespace quellmar::platform {
namespace {

// "Hi 😀 there é": 13 UTF-16 units, 12 code points.
const std::u16string sample = u"Hi 😀 there é";

struct OffsetCase {
  const char* name;
  // What the toolkit claims as the text's length: 12 selects code points, 13 UTF-16 units.
  std::int64_t reportedCount;
  std::int64_t utf16;
  // Empty where the UTF-16 offset has no counterpart.
  std::optional<std::int64_t> toolkit;
};

class ToolkitOffsetsTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ToolkitOffsetsTest, ConvertsBothWays) {
  const auto& given = GetParam();
  const ToolkitOffsets offsets(ReportedText{sample, given.reportedCount});
  ASSERT_TRUE(offsets.isKnown());
  EXPECT_EQ(offsets.toToolkit(given.utf16), given.toolkit);
  // The emoji fills units 3 and 4, so unit 5 is code point 4, and 4 must lead back to 5. Without a
  // counterpart there is nothing to convert back.
  if (given.toolkit) {
    EXPECT_EQ(offsets.fromToolkit(*given.toolkit), given.utf16);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, ToolkitOffsetsTest,
    ::testing::Values(OffsetCase{"codePointsBeforeEmoji", 12, 3, 3}, OffsetCase{"codePointsAfterEmoji", 12, 5, 4},
                      OffsetCase{"codePointsAtEnd", 12, 13, 12}, OffsetCase{"codePointsInsidePair", 12, 4, std::nullopt},
                      OffsetCase{"codePointsPastEnd", 12, 14, std::nullopt}, OffsetCase{"utf16AfterEmoji", 13, 5, 5},
                      OffsetCase{"utf16InsidePair", 13, 4, std::nullopt}, OffsetCase{"utf16Negative", 13, -1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolkitOffsets, RejectsToolkitOffsetsPastTheText) {
  // The end itself is a valid offset, 12 or 13 by unit; one more is past the text.
  EXPECT_EQ(ToolkitOffsets(ReportedText{sample, 12}).fromToolkit(13), std::nullopt);
  EXPECT_EQ(ToolkitOffsets(ReportedText{sample, 13}).fromToolkit(14), std::nullopt);
  EXPECT_EQ(ToolkitOffsets(ReportedText{sample, 13}).fromToolkit(4), std::nullopt) << "inside the emoji";
}

TEST(ToolkitOffsets, ConvertsNothingWhenTheCountMatchesNeitherUnit) {
  // The text changed between the count and the read, or the reply lies.
  const ToolkitOffsets offsets(ReportedText{sample, 40});
  EXPECT_FALSE(offsets.isKnown());
  EXPECT_EQ(offsets.toToolkit(0), std::nullopt);
  EXPECT_EQ(offsets.fromToolkit(0), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
