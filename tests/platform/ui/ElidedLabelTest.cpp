/*
 * Checks a label that shortens its text to the width it has. Each test gives the label a width
 * derived from its own font, or one far too small, and then asks whether the text is cut. While it
 * is cut, the tool tip holds the whole text.
 */
#include "platform/ui/ElidedLabel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

namespace quellmar::ui {
namespace {

TEST(ElidedLabel, CutsToFitButGivesTheWholeTextToToolTipsAndAssistiveTechnology) {
  const QString whole = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps on running");
  for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle}) {
    QWidget window;
    auto* label = new ElidedLabel(whole, mode, &window);
    label->setGeometry(0, 0, 80, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(label->isElided());
    EXPECT_EQ(label->toolTip(), whole);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), whole);

    // Measured in the label's own font with 10 pixels to spare, so the text fits whatever font is
    // installed.
    label->setGeometry(0, 0, label->fontMetrics().horizontalAdvance(whole) + 10, 20);
    EXPECT_FALSE(label->isElided());
    EXPECT_TRUE(label->toolTip().isEmpty());
  }
}

TEST(ElidedLabel, ShrinksInALayoutAndKeepsLineBreaksOffItsOneLine) {
  ElidedLabel label(QStringLiteral("first line\nsecond line"));
  // A minimum narrower than the first word lets a layout shrink the label well below its text.
  EXPECT_LT(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(QStringLiteral("first")));
  // The line break is expected to be shown as a space, so the width is that of the joined line.
  label.resize(label.fontMetrics().horizontalAdvance(QStringLiteral("first line second line")) + 10, 20);
  EXPECT_FALSE(label.isElided());
  // It asks for one line, wide enough for the whole of it.
  EXPECT_EQ(label.sizeHint().height(), label.fontMetrics().height());
  label.resize(label.sizeHint());
  EXPECT_FALSE(label.isElided());
}

}  // namespace
}  // namespace quellmar::ui
