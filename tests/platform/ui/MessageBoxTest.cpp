/*
 * Checks the message boxes that makeMessageBox prepares: plain text, a minimum width, the title of
 * the window they belong to, and their own deletion once closed. Each test opens a box without
 * blocking, waits until it is on screen, since only then is its layout final, and then measures
 * and closes it.
 */
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace quellmar::ui {
namespace {

TEST(MessageBox, PlainWideTitledAfterItsWindowAndGoneWhenClosed) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Correction History"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The box is deleted after it closes. QPointer turns null at that moment, which lets the test
  // notice it without touching a deleted object.
  QPointer<QMessageBox> box = makeMessageBox(&window, QStringLiteral("<b>Asked</b>"),
                                             QStringLiteral("A sentence long enough to be wrapped by a narrow box."));
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Correction History"));
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal) << "open() keeps the rest of the program running";
  // Measured in average characters of the box's own font, so the limit grows with the font.
  EXPECT_GE(box->width(), box->fontMetrics().averageCharWidth() * 50);
  QTest::mouseClick(ok, Qt::LeftButton);
  // The deletion may come from a later turn of the event loop, so the test waits up to 3 seconds
  // for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 3000));
}

// Qt lays a box out afresh when its icon changes: the width holds all the
// same, and a box without an icon keeps no empty column for one.
TEST(MessageBox, WideWithAnIconGivenLaterAndNoIconColumnWithoutOne) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Set in the round with the warning icon and read in the round without one, so the order of the
  // two icons matters.
  int besideIcon = 0;
  for (const QMessageBox::Icon icon : {QMessageBox::Warning, QMessageBox::NoIcon}) {
    QPointer<QMessageBox> box = makeMessageBox(&window, QStringLiteral("Asked"), QStringLiteral("Explained."));
    box->setIcon(icon);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_GE(box->width(), box->fontMetrics().averageCharWidth() * 50) << icon;
    // The name Qt itself gives to the label with the main text; the null check stops the test
    // should Qt name it otherwise.
    const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    if (icon == QMessageBox::NoIcon) {
      EXPECT_LT(text->x(), besideIcon - 30) << "the text moves to where the icon would be";
    } else {
      besideIcon = text->x();
    }
    box->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 3000));
  }
}

}  // namespace
}  // namespace quellmar::ui
