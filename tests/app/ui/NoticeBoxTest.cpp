/*
 * Checks that each launch problem is shown in full, as plain text, in a non-modal box that the
 * Return key closes, and saves a screenshot of it in each appearance.
 */
#include "app/ui/NoticeBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Appearance.h"
#include "Screenshot.h"
#include "app/LaunchProblem.h"
#include "platform/ui/QtString.h"

namespace quellmar {
namespace {

TEST(NoticeBox, ALaunchProblemReadsWholeInABoxTitledQuellmar) {
  for (const testing::Appearance appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    for (const LaunchProblem problem : {LaunchProblem::noSessionBus, LaunchProblem::noAccessibilityBus}) {
      const std::u16string text(message(problem));
      auto box = makeNoticeBox(QMessageBox::Critical, text);
      box->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
      EXPECT_EQ(box->windowTitle(), "Quellmar");
      EXPECT_FALSE(box->isModal()) << "the event loop goes on";
      testing::saveScreenshot(box.get(), "launch-problem-" + std::string(rawValue(problem)));
      bool shown = false;
      // The box may hold other labels, such as the one for its icon, so the text is looked for
      // among all of them. The flag makes the test fail if no label carries the whole message.
      for (auto* label : box->findChildren<QLabel*>()) {
        if (label->text() != ui::toQString(text)) continue;
        shown = true;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_LE(label->geometry().right(), box->width()) << "no clipped text";
      }
      EXPECT_TRUE(shown);
      bool closed = false;
      QObject::connect(box.get(), &QMessageBox::finished, [&] { closed = true; });
      // The signal is emitted while the key is being handled, so the flag can be checked at once
      // without waiting.
      QTest::keyClick(box.get(), Qt::Key_Return);  // OK is the default button
      EXPECT_TRUE(closed);
    }
  }
}

}  // namespace
}  // namespace quellmar
