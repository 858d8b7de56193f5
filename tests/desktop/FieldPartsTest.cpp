/*
 * Checks how a field made of child elements becomes a list of parts, and how those parts become
 * one text or none. The trees are built on the fixture's fake nodes, and fieldParts is given a
 * depth and a count limit that bound what it reads. Whatever it cannot open or read as text stays
 * in the list as an unrepresentable part, which makes joinedText give nothing rather than a text
 * with a gap.
 */
#include "FieldFixture.h"
#include "platform/text/Utf.h"

namespace quellmar::desktop {
namespace {

using namespace testing;

TEST(FieldParts, EmojiNamesComeFromImageDescriptions) {
  // The ending counts in either case, but only after a blank and with a name before it. Spaces,
  // tabs and colons around the name go; a trailing newline is not trimmed, so the ending is no
  // longer found.
  const std::vector<std::pair<std::optional<std::u16string>, std::optional<std::u16string>>> cases{
      {u"Grinning Face Emoji", u"Grinning Face"},
      {u"  :smile: Emoji ", u"smile"},
      {u"\tthumbs up EMOJI\t", u"thumbs up"},
      {u"smileemoji", std::nullopt},
      {u" emoji", std::nullopt},
      {u"emoji", std::nullopt},
      {u":: emoji", std::nullopt},
      {u"Grinning Face Emoji\n", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [description, name] : cases)
    EXPECT_EQ(TextTarget::emojiName(description), name) << (description ? text::toUtf8(*description) : "none");
}

TEST(FieldParts, JoinsTextAndEmojiButNothingUnrepresentable) {
  EXPECT_EQ(TextTarget::joinedText({}), u"");
  EXPECT_EQ(TextTarget::joinedText({FieldPart::text(u"Hi "), FieldPart::emoji(u"smile"), FieldPart::text(u"!")}),
            u"Hi :smile:!");
  EXPECT_EQ(TextTarget::joinedText({FieldPart::text(u"Hi"), FieldPart::unrepresentable(u"AXImage")}), std::nullopt);
}

// A chain of `depth` nested groups with one static text at its bottom.
AccessibleElement nest(FieldFixture& f, int depth) {
  // Each level appends "/g" to the path, so the groups are distinct nodes although each has the
  // same last step.
  AccessibleElement parent = f.field;
  for (int level = 0; level < depth; ++level) {
    AccessibleElement group{f.field.application, parent.path + "/g"};
    f.accessibility.node(group).attributes["AXRole"] = u"AXGroup";
    f.accessibility.node(parent).attributes["AXChildren"] = std::vector{group};
    parent = group;
  }
  AccessibleElement text{f.field.application, parent.path + "/t"};
  f.accessibility.node(text).attributes = {{"AXRole", u"AXStaticText"}, {"AXValue", u"deep"}};
  f.accessibility.node(parent).attributes["AXChildren"] = std::vector{text};
  return text;
}

TEST(FieldParts, OpensContainersThreeLevelsDeep) {
  {
    FieldFixture f;
    nest(f, 3);
    // The session is made inside this expression and lasts until its end, by which time run has
    // finished the coroutine that uses it.
    EXPECT_EQ(f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, 3, 64)),
              std::vector{FieldPart::text(u"deep")});
  }
  {
    FieldFixture f;
    nest(f, 4);
    // With a limit of 3 the fourth group is not opened: it comes back under its own role, and the
    // text below it is not reported.
    EXPECT_EQ(f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, 3, 64)),
              std::vector{FieldPart::unrepresentable(u"AXGroup")});
  }
}

TEST(FieldParts, ReadsAtMostTheLimitAndMarksWhatItLeftUnread) {
  FieldFixture f;
  std::vector<AccessibleElement> children;
  for (int i = 0; i < 70; ++i) {
    AccessibleElement child{f.field.application, "/c" + std::to_string(i)};
    f.accessibility.node(child).attributes = {{"AXRole", u"AXStaticText"}, {"AXValue", u"x"}};
    children.push_back(child);
  }
  f.accessibility.node(f.field).attributes["AXChildren"] = children;
  const auto parts = f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, 3, 64));
  // 64 children read, plus one part that stands for the six left over.
  EXPECT_EQ(parts.size(), 65u);
  // Counts the role reads, since the size of the list alone would not show that the reading
  // stopped.
  EXPECT_EQ(f.callsMatching("get AXRole /c"), 64u);
  EXPECT_EQ(TextTarget::joinedText(parts), std::nullopt) << "64 parts do not carry a field of 70";
}

TEST(FieldParts, UnreadableChildrenCountAsTheirFallbacks) {
  FieldFixture f;
  AccessibleElement noRole{f.field.application, "/a"}, noValue{f.field.application, "/b"},
      other{f.field.application, "/c"};
  f.accessibility.node(noValue).attributes["AXRole"] = u"AXStaticText";
  f.accessibility.node(other).attributes["AXRole"] = u"AXButton";
  f.accessibility.node(f.field).attributes["AXChildren"] = std::vector{noValue, other, noRole};
  // A static text without a value counts as empty text, which still joins; a missing role becomes
  // AXUnknown, which does not.
  EXPECT_EQ(f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, 3, 64)),
            (std::vector{FieldPart::text(u""), FieldPart::unrepresentable(u"AXButton"),
                         FieldPart::unrepresentable(u"AXUnknown")}));
  // A depth below zero or a limit of zero gives an empty list, without even a marker for what was
  // left unread.
  EXPECT_TRUE(f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, -1, 64)).empty());
  EXPECT_TRUE(f.run(TextTarget::fieldParts(*f.accessibility.session(1s), f.field, 3, 0)).empty());
}

}  // namespace
}  // namespace quellmar::desktop
