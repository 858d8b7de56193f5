/*
 * Checks that a button drawn like a link still behaves as a push button. One test uses the
 * keyboard, the mouse and the accessibility interface; the other renders the button and looks for
 * the accent colour among its pixels.
 */
#include "platform/ui/LinkButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/Colors.h"

namespace quellmar::ui {
namespace {

TEST(LinkButton, APushButtonToTheKeyboardAndToAssistiveTechnology) {
  QWidget window;
  auto* link = new LinkButton(QStringLiteral("Change…"), &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy clicked(link, &QPushButton::clicked);
  link->setFocus();
  // The space key and the mouse must each give one click, hence the count of 2.
  QTest::keyClick(link, Qt::Key_Space);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 2);
  // The policy is a set of flags, so only the TabFocus bit is tested; StrongFocus, which contains
  // it, passes as well.
  EXPECT_EQ(link->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::PushButton);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Change…"));
  // Its text fits: nothing of it is cut.
  EXPECT_GE(link->sizeHint().width(), link->fontMetrics().horizontalAdvance(link->text()));
}

TEST(LinkButton, DrawnInTheAccentColour) {
  QWidget window;
  auto* link = new LinkButton(QStringLiteral("Show everything"), &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage picture = link->grab().toImage();
  const QColor accent = color(ColorRole::accent, link->palette());
  // The edges of glyphs are blended with the background, so a single pixel of the exact accent
  // colour is enough, and the search stops there.
  bool found = false;
  for (int y = 0; y < picture.height() && !found; ++y)
    for (int x = 0; x < picture.width() && !found; ++x)
      found = picture.pixelColor(x, y).rgb() == accent.rgb();
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quellmar::ui
