/*
 * Drives the About page: its links, the tour and update buttons, the row for missing licence
 * notices and the version header. Most tests open the page in the fixture's settings window and
 * read the effects from the fixture's fakes and counters. Where a dependency has to be absent, the
 * test builds an AboutSettingsView of its own instead.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "Screenshot.h"
#include "SettingsWindowFixture.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/ui/LinkButton.h"
#include "settings/AboutSettingsView.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsText.h"
#include "support/RecordingLinkOpener.h"

namespace quellmar::settings {
namespace {

using AboutPageTest = SettingsWindowTest;

// Through the link opener, which starts the browser and the notices'
// viewer with the termination signals unblocked.
TEST_F(AboutPageTest, TheLinksOpenInTheBrowserAndTheNoticesInTheirViewer) {
  // Collects the addresses in the order of the clicks, which the indexes into `urls` below rely
  // on.
  const testing::RecordingLinkOpener browser;
  showWindow(SettingsTab::about);
  AboutSettingsView& about = page<AboutSettingsView>(SettingsTab::about);
  const QList<ui::LinkButton*> links = about.findChildren<ui::LinkButton*>();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_TRUE(links[1]->text().endsWith(QStringLiteral("/privacy")));
  EXPECT_EQ(links[1]->accessibleName(), QStringLiteral("Privacy, ") + links[1]->text());
  ASSERT_TRUE(about.licencesLine()->isVisible());
  EXPECT_FALSE(about.missingLicences()->isVisible());
  std::vector<QWidget*> buttons(links.begin(), links.end());
  // The notices' button is no LinkButton, so the search above does not find it. Appended last, it
  // becomes the fourth click and urls[3].
  buttons.push_back(about.licencesLine()->findChild<QPushButton*>());
  for (QWidget* button : buttons) {
    const std::size_t before = browser.opened.size();
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one address for each click. Stopping here on a miss keeps the indexes below in range
    // and matched to their buttons.
    ASSERT_EQ(browser.opened.size(), before + 1);
  }
  std::vector<QUrl> urls;
  for (const auto& link : browser.opened) urls.emplace_back(QString::fromStdString(link));
  EXPECT_EQ(urls[1].path(), QStringLiteral("/privacy"));
  // The first link and the privacy link must lead to the same site, whatever its name.
  EXPECT_EQ(urls[1].host(), urls[0].host());
  EXPECT_TRUE(urls[3].isLocalFile());
  EXPECT_TRUE(urls[3].toLocalFile().endsWith(QStringLiteral("share/quellmar/Acknowledgements.txt")));

  QTest::mouseClick(about.showTourButton(), Qt::LeftButton);
  EXPECT_EQ(onboardingShown, 1);
}

TEST_F(AboutPageTest, TheUpdateButtonAsksTheUpdaterEachTimeThePageIsShown) {
  showWindow(SettingsTab::about);
  AboutSettingsView& about = page<AboutSettingsView>(SettingsTab::about);
  QPushButton* check = about.checkForUpdatesButton();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), QStringLiteral("Check for Updates…"));
  // The flag is changed while the page is up, and the page is then left and shown again, because
  // showing it is what brings the button up to date.
  updater->inProgress = true;
  showWindow(SettingsTab::general);
  showWindow(SettingsTab::about);
  EXPECT_FALSE(check->isEnabled());
  updater->inProgress = false;
  ++updater->starts;
  showWindow(SettingsTab::general);
  showWindow(SettingsTab::about);
  ASSERT_TRUE(check->isEnabled());
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_EQ(updater->interactiveChecks, 1);

  // Without an updater the page has no update button at all, not a disabled one.
  AboutSettingsView withoutUpdates(nullptr, nullptr, std::nullopt);
  EXPECT_EQ(withoutUpdates.checkForUpdatesButton(), nullptr);
  withoutUpdates.showTourButton()->click();  // no setup callback: nothing happens
}

TEST_F(AboutPageTest, MissingNoticesTurnTheRowRedAndAreLoggedEachTimeItShows) {
  platform::LogCapture logs;
  // The last argument is the folder to look for the notices in; this one holds none. The red row
  // then takes the place of the usual licences line.
  AboutSettingsView about(updates.get(), nullptr, home.path() / "nowhere");
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_FALSE(about.licencesLine()->isVisible());
  ASSERT_TRUE(about.missingLicences()->isVisible());
  EXPECT_EQ(about.missingLicences()->text()->text(), QStringLiteral("The licence notices are missing from this build."));
  EXPECT_EQ(about.missingLicences()->text()->role(), ui::ColorRole::red);
  // The second show must log again, which makes two lines in all.
  about.hide();
  about.show();
  settle();
  const auto lines = logs.messages();
  EXPECT_EQ(std::ranges::count(lines, std::string("Acknowledgements.txt is missing from the bundle")), 2);
  EXPECT_EQ(logs.records().back().level, platform::LogLevel::error);
  testing::saveScreenshot(&about, "about-missing-notices");
}

TEST_F(AboutPageTest, TheHeaderShowsTheNameAndTheVersionOfThisBuild) {
  showWindow(SettingsTab::about);
  auto* version = qobject_cast<QLabel*>(page<AboutSettingsView>(SettingsTab::about).versionLabel());
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->text().startsWith(QStringLiteral("Version "))) << version->text().toStdString();
  // versionText puts a question mark for each missing part, so this fails when the build lacks its
  // version or its build number.
  EXPECT_FALSE(version->text().contains(QStringLiteral("?")));
}

}  // namespace
}  // namespace quellmar::settings

