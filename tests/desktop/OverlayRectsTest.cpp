/*
 * Checks how TextTarget::traceRects turns a text range into screen rectangles, one for each line
 * that has something to show. A fake field node answers the accessibility queries for line
 * numbers, line ranges and bounds; makeLines gives it a regular grid, and some tests replace the
 * bounds answer. Past forty lines the range is measured as a whole, bounds outside the field's
 * frame are replaced by the frame, and without a usable frame the result is empty.
 */
#include "FieldFixture.h"

namespace quellmar::desktop {
namespace {

using namespace testing;

// A field of `lines` lines of `perLine` units ending in a line break, one
// line 20 pixels high, inside a frame at (100, 100).
FakeNode& makeLines(FieldFixture& f, std::u16string text, std::int64_t perLine) {
  FakeNode& node = f.makeField(text);
  // Tall enough for a hundred lines of 20 pixels, so the grid's rectangles stay inside the frame.
  node.attributes["AXSize"] = platform::Size{400, 2000};
  node.parameterized["AXLineForIndex"] = [perLine](const AttributeValue& index) -> AttributeResult {
    return std::get<std::int64_t>(index) / perLine;
  };
  node.parameterized["AXRangeForLine"] = [perLine](const AttributeValue& line) -> AttributeResult {
    return TextRange{std::get<std::int64_t>(line) * perLine, perLine};
  };
  node.parameterized["AXBoundsForRange"] = [perLine](const AttributeValue& parameter) -> AttributeResult {
    const auto range = std::get<TextRange>(parameter);
    const double line = static_cast<double>(range.location / perLine);
    const double column = static_cast<double>(range.location % perLine);
    return platform::Rect{{100 + 10 * column, 100 + 20 * line}, {10.0 * static_cast<double>(range.length), 20}};
  };
  return node;
}

std::u16string linesOf(int count, std::u16string line) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

std::vector<Rect> trace(FieldFixture& f, TextRange range) {
  const auto text = f.value();
  return f.run(TextTarget::traceRects(*f.accessibility.session(1s), f.field, range, text));
}

TEST(OverlayRects, OneRectanglePerLineWithoutItsLineBreak) {
  FieldFixture f;
  makeLines(f, u"abc\n\ndef\n", 4);  // lines "abc\n", "\ndef", "\n"
  // A break at the end of a line is left out, one at its start is kept: "abc\n" is 30 wide and
  // "\ndef" 40. The last line is a lone break and gives nothing.
  EXPECT_EQ(trace(f, {0, 9}), (std::vector<Rect>{{{100, 100}, {30, 20}}, {{100, 120}, {40, 20}}}));
  // Units 1 to 5 are "bc\n" on the first line and "\nd" on the second, 20 pixels each.
  EXPECT_EQ(trace(f, {1, 5}), (std::vector<Rect>{{{110, 100}, {20, 20}}, {{100, 120}, {20, 20}}}))
      << "clipped to the range";
}

TEST(OverlayRects, SkipsALineOfNothingButABreak) {
  FieldFixture f;
  makeLines(f, u"ab\n\n\n\ncd\n\n", 3);  // lines "ab\n", "\n\n\n", "cd\n", "\n"
  // The rectangles jump from y = 100 to 140, because the line of breaks between them keeps its
  // height on screen.
  EXPECT_EQ(trace(f, {0, 10}), (std::vector<Rect>{{{100, 100}, {20, 20}}, {{100, 140}, {20, 20}}}));
}

TEST(OverlayRects, MoreThanFortyLinesFallBackToTheWholeRange) {
  FieldFixture f;
  auto& node = makeLines(f, linesOf(41, u"x\n"), 2);
  // Answers with a height that grows with the range, so one query for 82 units gives 41 lines of
  // 20 pixels, 820 in total, and shows that the whole range was asked for at once.
  node.parameterized["AXBoundsForRange"] = [](const AttributeValue& parameter) -> AttributeResult {
    const auto range = std::get<TextRange>(parameter);
    return platform::Rect{{100, 100}, {10, 20.0 * static_cast<double>(range.length) / 2}};
  };
  EXPECT_EQ(trace(f, {0, 82}), (std::vector<Rect>{{{100, 100}, {10, 820}}}));
  FieldFixture forty;
  makeLines(forty, linesOf(40, u"x\n"), 2);
  // Forty lines exactly are still traced one by one.
  EXPECT_EQ(trace(forty, {0, 80}).size(), 40u);
}

TEST(OverlayRects, ARectangleOutsideTheFrameGivesTheFrame) {
  FieldFixture f;
  auto& node = f.makeField(u"abc");
  node.parameterized["AXBoundsForRange"] = [](const AttributeValue&) -> AttributeResult {
    return platform::Rect{{97.5, 100}, {30, 20}};  // 2.5 px to the left of the frame
  };
  // 97.5 lies 2.5 pixels left of the frame at 100, beyond the slack of 2, so the frame itself is
  // returned. The 98 below is exactly at the slack and is kept unchanged.
  EXPECT_EQ(trace(f, {0, 3}), (std::vector<Rect>{{{100, 100}, {50, 30}}}));
  EXPECT_TRUE(f.logged("Traced text runs outside the visible field"));
  EXPECT_TRUE(f.logged("Overlay falling back to the whole field"));

  FieldFixture within;
  within.makeField(u"abc").parameterized["AXBoundsForRange"] = [](const AttributeValue&) -> AttributeResult {
    return platform::Rect{{98, 98}, {30, 20}};
  };
  EXPECT_EQ(trace(within, {0, 3}), (std::vector<Rect>{{{98, 98}, {30, 20}}})) << "2 px of slack";
}

TEST(OverlayRects, NoFrameGivesNothing) {
  // The flag picks the defect: true sets a width of 0, false removes the position. A frame without
  // width counts as no frame at all.
  for (const auto& attributes : {std::pair{"AXPosition", false}, std::pair{"AXSize", true}}) {
    FieldFixture f;
    auto& node = f.makeField(u"abc");
    if (attributes.second) {
      node.attributes["AXSize"] = platform::Size{0, 30};
    } else {
      node.attributes.erase("AXPosition");
    }
    EXPECT_TRUE(trace(f, {0, 3}).empty()) << attributes.first;
    EXPECT_TRUE(f.logged("Overlay has no usable bounds"));
  }
}

}  // namespace
}  // namespace quellmar::desktop
