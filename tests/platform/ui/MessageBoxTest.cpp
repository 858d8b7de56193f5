#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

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
  QPointer<QMessageBox> box = makeMessageBox(&window, QStringLiteral("<b>Asked</b>"),
                                             QStringLiteral("A sentence long enough to be wrapped by a narrow box."));
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Correction History"));
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal) << "open() keeps the rest of the program running";
  EXPECT_GE(box->width(), box->fontMetrics().averageCharWidth() * 50);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 3000));
}

}  // namespace
}  // namespace quellmar::ui
