/*
 * These tests drive the update dialogs through a whole update and check what the user sees and
 * which answer reaches the caller. The first test walks one UpdateDialogs object through its steps
 * in every appearance, showing each step in the same window, saving a screenshot and answering by
 * a click or by closing. The callbacks write into local variables, which the checks read straight
 * afterwards, so an answer has to arrive during the click or close itself. The second test
 * destroys the dialogs with a question still open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Appearance.h"
#include "Screenshot.h"
#include "app/ui/UpdateDialogs.h"

namespace quellmar {
namespace {

using Choice = platform::UpdateUserDriver::Choice;

// Hidden buttons count as absent, so null means that the current step does not offer that text.
// The lookup is by exact text, and the first visible match wins.
QPushButton* button(QDialog* window, const QString& text) {
  for (auto* push : window->findChildren<QPushButton*>())
    if (push->isVisible() && push->text() == text) return push;
  return nullptr;
}

QStringList visibleTexts(QDialog* window) {
  QStringList texts;
  for (auto* label : window->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
  return texts;
}

TEST(UpdateDialogsTest, EachStepShowsItsTextAndAnswersWithItsButtons) {
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    UpdateDialogs dialogs("0.1.0");
    int cancels = 0;
    dialogs.showChecking([&] { ++cancels; });
    // The pointer is fetched once and used for the later steps too, so the test relies on the
    // dialogs keeping one window from step to step.
    QDialog* window = dialogs.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    testing::saveScreenshot(window, "update-checking");
    button(window, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window->isVisible());

    std::optional<Choice> choice;
    // The markup in the notes is there to be compared as plain text below: it has to come back
    // with its tags, not turned into bold type.
    dialogs.showUpdateFound({"0.9.0", u"Faster corrections.\n<b>Shown as written</b>, not as markup.", true},
                            [&](Choice c) { choice = c; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_THAT(visibleTexts(window), ::testing::Contains(QStringLiteral(
                                          "Quellmar 0.9.0 is available; you have 0.1.0. Would you like to install it now?")));
    EXPECT_EQ(window->findChild<QPlainTextEdit*>()->toPlainText(),
              QStringLiteral("Faster corrections.\n<b>Shown as written</b>, not as markup."));
    testing::saveScreenshot(window, "update-found");
    button(window, QStringLiteral("Install"))->click();
    EXPECT_EQ(choice, Choice::install);

    // Without the reset, the Install answer from the step before would still be stored while this
    // step waits for its own.
    choice.reset();
    dialogs.showUpdateFound({"0.9.0", u"", false}, [&](Choice c) { choice = c; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(button(window, QStringLiteral("Install")), nullptr) << "a copy that cannot update itself";
    testing::saveScreenshot(window, "update-found-elsewhere");
    window->reject();  // closing the window is Later
    EXPECT_EQ(choice, Choice::later);

    dialogs.showInstalling("0.9.0", [] {});
    dialogs.showDownloadProgress(600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    testing::saveScreenshot(window, "update-installing");

    std::optional<bool> relaunch;
    dialogs.showInstalled("0.9.0", [&](bool r) { relaunch = r; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    testing::saveScreenshot(window, "update-installed");
    button(window, QStringLiteral("Relaunch"))->click();
    EXPECT_EQ(relaunch, true);

    dialogs.showUpToDate("0.1.0");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_THAT(visibleTexts(window),
                ::testing::Contains(QStringLiteral("Quellmar 0.1.0 is the newest version available.")));
    testing::saveScreenshot(window, "update-up-to-date");

    dialogs.showError(u"The update could not be verified, so it was not installed.");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    testing::saveScreenshot(window, "update-error");
    dialogs.dismiss();
    EXPECT_FALSE(window->isVisible());
  }
}

TEST(UpdateDialogsTest, DialogsThatGoAwayAnswerTheOpenQuestion) {
  // Declared outside the block because the callback writes to it while the dialogs are being
  // destroyed.
  std::optional<Choice> choice;
  {
    UpdateDialogs dialogs("0.1.0");
    dialogs.showUpdateFound({"0.9.0", u"", true}, [&](Choice c) { choice = c; });
  }
  EXPECT_EQ(choice, Choice::later);
}

}  // namespace
}  // namespace quellmar
