/*
 * Checks what assistive technology is told about the settings window, twice through Qt's
 * accessible interfaces in this process and once over the bus. The in-process tests show the
 * window, take its tree as a flat list of nodes and search that list by role and name.
 */
#include <gtest/gtest.h>

#include "SettingsWindowFixture.h"

namespace quellmar::settings {
namespace {

using SettingsAccessTest = SettingsWindowTest;

// The roles that must carry a name. A role outside this list, such as StaticText, may go without
// one.
bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ListItem:
      return true;
    default:
      return false;
  }
}

TEST_F(SettingsAccessTest, EveryControlOfEveryPageHasANameAndSwitchesAreNamedByTheirRows) {
  showWindow();
  for (SettingsTab tab : allCases<SettingsTab>()) {
    // Each page is shown before it is read, so that its tree is that of a page on the screen.
    showWindow(tab);
    const std::vector<AccessibleNode> tree = accessibleTree(window().page(tab));
    // An empty tree would let the loop below pass with nothing checked.
    ASSERT_FALSE(tree.empty()) << rawValue(tab);
    for (const AccessibleNode& node : tree)
      EXPECT_FALSE(isControl(node.role) && node.name.isEmpty())
          << rawValue(tab) << ": a control of role " << node.role << " without a name";
  }
  showWindow(SettingsTab::general);
  const std::vector<AccessibleNode> general = accessibleTree(window().page(SettingsTab::general));
  const auto checkBox = [&](const QString& name) {
    return std::ranges::any_of(general, [&](const AccessibleNode& n) { return n.role == QAccessible::CheckBox && n.name == name; });
  };
  EXPECT_TRUE(checkBox(QStringLiteral("Open at login")));
  EXPECT_TRUE(checkBox(QStringLiteral("Double-tap")));
  EXPECT_TRUE(checkBox(QStringLiteral("Keyboard shortcut")));
  // A recorder's button is named by its row, its shortcut told by the note.
  EXPECT_TRUE(std::ranges::any_of(general, [](const AccessibleNode& n) {
    return n.role == QAccessible::PushButton && n.name == QStringLiteral("Cancel key") &&
           n.description.startsWith(QStringLiteral("Press Escape"));
  }));
}

TEST_F(SettingsAccessTest, TheBannerIsOneElementWithItsButtonInside) {
  // Trust is withdrawn before the window is shown, so the banner is there from its first
  // appearance.
  setTrusted(false);
  showWindow();
  const std::vector<AccessibleNode> tree = accessibleTree(&window());
  const auto banner = std::ranges::find_if(tree, [](const AccessibleNode& n) {
    return n.role == QAccessible::Grouping && n.name.startsWith(QStringLiteral("Quellmar cannot read or write text"));
  });
  ASSERT_NE(banner, tree.end());
  // The list gives a parent before its children, so the node after the banner is its first child.
  EXPECT_EQ(std::next(banner)->role, QAccessible::PushButton) << "the button is the banner's one child";
  EXPECT_EQ(std::next(banner)->name, QStringLiteral("Set Up…"));
  EXPECT_FALSE(std::ranges::any_of(tree, [](const AccessibleNode& n) {
    return n.role == QAccessible::StaticText && n.name.startsWith(QStringLiteral("Quellmar cannot read"));
  })) << "its text is not told twice";
}

// What a screen reader meets: the same window, read over AT-SPI by another
// program while this one keeps answering.
TEST_F(SettingsAccessTest, AScreenReaderSeesTheWindowOverTheAccessibilityBus) {
  showWindow(SettingsTab::models);
  QString tree;
  // A fatal failure inside the helper only ends the helper; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(testing::readTreeOverTheBus(tree));
  // The bars stand around a whole name, so a longer text that merely contains the word does not
  // match. A failure prints the first 3000 characters of the tree.
  EXPECT_TRUE(tree.contains(QStringLiteral("| Models |"))) << tree.left(3000).toStdString();
  EXPECT_TRUE(tree.contains(QStringLiteral("| On-device |")));
  EXPECT_TRUE(tree.contains(QStringLiteral("radio button"))) << "a model row is a radio button";
  EXPECT_TRUE(tree.contains(QStringLiteral("| General |")));
}

}  // namespace
}  // namespace quellmar::settings
