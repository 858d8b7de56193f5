#include <gtest/gtest.h>

#include <QDesktopServices>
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

namespace quellmar::settings {
namespace {

// Catches the links the page opens, in place of a browser.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  LinkCatcher() {
    for (const char* scheme : {"https", "file"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~LinkCatcher() override {
    for (const char* scheme : {"https", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  std::vector<QUrl> links;

 public Q_SLOTS:
  void open(const QUrl& url) { links.push_back(url); }
};

using AboutPageTest = SettingsWindowTest;

TEST_F(AboutPageTest, TheLinksOpenInTheBrowserAndTheNoticesInTheirViewer) {
  LinkCatcher catcher;
  showWindow(SettingsTab::about);
  AboutSettingsView& about = page<AboutSettingsView>(SettingsTab::about);
  const QList<ui::LinkButton*> links = about.findChildren<ui::LinkButton*>();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_TRUE(links[1]->text().endsWith(QStringLiteral("/privacy")));
  EXPECT_EQ(links[1]->accessibleName(), QStringLiteral("Privacy, ") + links[1]->text());
  for (ui::LinkButton* link : links) QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(catcher.links.size(), 3u);
  EXPECT_EQ(catcher.links[1].path(), QStringLiteral("/privacy"));
  EXPECT_EQ(catcher.links[1].host(), catcher.links[0].host());

  ASSERT_TRUE(about.licencesLine()->isVisible());
  EXPECT_FALSE(about.missingLicences()->isVisible());
  QTest::mouseClick(about.licencesLine()->findChild<QPushButton*>(), Qt::LeftButton);
  ASSERT_EQ(catcher.links.size(), 4u);
  EXPECT_TRUE(catcher.links[3].isLocalFile());
  EXPECT_TRUE(catcher.links[3].toLocalFile().endsWith(QStringLiteral("share/quellmar/Acknowledgements.txt")));

  QTest::mouseClick(about.showTourButton(), Qt::LeftButton);
  EXPECT_EQ(onboardingShown, 1);
}

TEST_F(AboutPageTest, TheUpdateButtonAsksTheUpdaterEachTimeThePageIsShown) {
  showWindow(SettingsTab::about);
  AboutSettingsView& about = page<AboutSettingsView>(SettingsTab::about);
  QPushButton* check = about.checkForUpdatesButton();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), QStringLiteral("Check for Updates…"));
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

  AboutSettingsView withoutUpdates(nullptr, nullptr, std::nullopt);
  EXPECT_EQ(withoutUpdates.checkForUpdatesButton(), nullptr);
  withoutUpdates.showTourButton()->click();  // no setup callback: nothing happens
}

TEST_F(AboutPageTest, MissingNoticesTurnTheRowRedAndAreLoggedEachTimeItShows) {
  platform::LogCapture logs;
  AboutSettingsView about(updates.get(), nullptr, home.path() / "nowhere");
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_FALSE(about.licencesLine()->isVisible());
  ASSERT_TRUE(about.missingLicences()->isVisible());
  EXPECT_EQ(about.missingLicences()->text()->text(), QStringLiteral("The licence notices are missing from this build."));
  EXPECT_EQ(about.missingLicences()->text()->role(), ui::ColorRole::red);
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
  EXPECT_FALSE(version->text().contains(QStringLiteral("?")));
}

}  // namespace
}  // namespace quellmar::settings

#include "AboutPageTest.moc"
