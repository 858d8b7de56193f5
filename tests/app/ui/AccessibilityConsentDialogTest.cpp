/*
 * Drives the consent dialog through real key presses and clicks, once in each appearance. The
 * counter allowed tells which of the callbacks given to present have run, and it is carried from
 * one showing to the next.
 */
#include "app/ui/AccessibilityConsentDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Appearance.h"
#include "Screenshot.h"

namespace quellmar {
namespace {

using testing::Appearance;

// Matches the label exactly, at any depth in the dialog, and gives nullptr if no button has it.
QPushButton* button(QDialog* dialog, const QString& text) {
  for (auto* candidate : dialog->findChildren<QPushButton*>())
    if (candidate->text() == text) return candidate;
  return nullptr;
}

TEST(AccessibilityConsentDialog, AllowRunsTheCallbackOnceAndNotNowDropsIt) {
  for (const Appearance appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    AccessibilityConsentDialog consent;
    int allowed = 0;
    consent.present([&] { ++allowed; });
    consent.present([&] { ++allowed; });  // the same dialog comes to the front
    // Fetched once and used for the later showings too, so the dialog has to outlive being closed.
    QDialog* dialog = consent.dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(QApplication::topLevelWidgets().count(dialog), 1);
    testing::saveScreenshot(dialog, "consent");

    // Every text fits: word wrap leaves no label wider than the dialog.
    for (auto* label : dialog->findChildren<QLabel*>()) EXPECT_LE(label->width(), dialog->width()) << label->text().toStdString();

    QTest::keyClick(dialog, Qt::Key_Return);  // Allow is the default button
    EXPECT_EQ(allowed, 1);
    EXPECT_FALSE(dialog->isVisible());

    // A callback turned down by Escape or by Not Now must not linger, so allowed is still 1 after
    // both.
    consent.present([&] { ++allowed; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    consent.present([&] { ++allowed; });
    ASSERT_NE(button(dialog, "Not Now"), nullptr);
    QTest::mouseClick(button(dialog, "Not Now"), Qt::LeftButton);
    EXPECT_EQ(allowed, 1);

    // Adding 10 tells this callback from the earlier ones: 1 + 10 gives 11, while a dropped one
    // running as well would give 12.
    consent.present([&] { allowed += 10; });
    QTest::mouseClick(button(dialog, "Allow"), Qt::LeftButton);
    EXPECT_EQ(allowed, 11);
  }
}

}  // namespace
}  // namespace quellmar
