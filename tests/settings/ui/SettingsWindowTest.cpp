/*
 * Drives the settings window from outside: clicks, key sequences and changed preferences, trust or
 * model availability go in, and the selected tab, the built pages, the geometry, the focus and the
 * setup banner are read back. The tests work on the controller and window() of their fixture, and
 * wait with qWaitFor where the window manager or the event loop has to act first. A test that
 * needs missing trust or a missing model at the first show sets it before showing. Heights follow
 * one rule: toolbar plus page content, up to a share of the screen.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <fstream>

#include "Screenshot.h"
#include "SettingsWindowFixture.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "history/InstalledApp.h"
#include "settings/AboutSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsSwitch.h"
#include "settings/SetupBanner.h"

namespace quellmar::settings {
namespace {

using Availability = platform::SystemLanguageModel::Availability;
using Reason = Availability::UnavailableReason;

// Searches below the page inside the tab's scroll area, so each tab gives its own banner.
// findChild gives null when there is none: ask only for a page that is built and holds one.
SetupBanner* bannerOf(SettingsWindow& window, SettingsTab tab) {
  return window.pageArea(tab)->widget()->findChild<SetupBanner*>();
}

TEST_F(SettingsWindowTest, TheFirstShowOfAboutBuildsGeneralFirstAndKeepsBoth) {
  EXPECT_EQ(controller->window(), nullptr) << "no window before the first show";
  showWindow(SettingsTab::about);
  EXPECT_EQ(window().selected(), SettingsTab::about);
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Quellmar Settings – About"));
  // General and About only: the other four of the six pages are not built until they are needed.
  EXPECT_EQ(window().builtPageCount(), 2u);
  EXPECT_NE(window().page(SettingsTab::general), nullptr);
  EXPECT_NE(window().page(SettingsTab::about), nullptr);
  EXPECT_TRUE(window().tabAction(SettingsTab::about)->isChecked());
  EXPECT_FALSE(window().tabAction(SettingsTab::general)->isChecked());
  photograph("about");
}

TEST_F(SettingsWindowTest, EveryTabFitsTheWindowToItsWholePageWithoutScrolling) {
  showWindow();
  for (SettingsTab tab : allCases<SettingsTab>()) {
    // The click goes to the toolbar's own button, so the path from button to action to page is
    // tested, not just select().
    QTest::mouseClick(window().toolBar()->widgetForAction(window().tabAction(tab)), Qt::LeftButton);
    settle();
    EXPECT_EQ(window().selected(), tab);
    QScrollArea* area = window().pageArea(tab);
    // Four fifths of the work area, frame included: the window never fills the screen.
    const int room = static_cast<int>(window().screen()->availableGeometry().height() * 0.8) -
                     (testing::shownFrame(&window()).height() - window().height());
    // On a work area 1000 high with a frame 30 taller than the window, room is 800 - 30 = 770. A
    // toolbar of 40 and a page of 600 make 640 and fit; a page of 900 makes 940, so the window
    // stops at 770.
    if (window().toolBar()->height() + window().contentHeight(tab) <= room) {
      EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << rawValue(tab);
      EXPECT_EQ(area->viewport()->height(), qRound(window().contentHeight(tab))) << rawValue(tab);
    } else {
      // Taller: as tall as that, and the page scrolls.
      EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << rawValue(tab);
      EXPECT_EQ(window().height(), room) << rawValue(tab);
    }
    // Holds in both branches: a visible scroll bar must not take its width from the page.
    EXPECT_EQ(area->viewport()->width(), SettingsSurface::pageWidth) << rawValue(tab);
    // Grown downwards from where the short General page put it, the window
    // still ends on the screen: no control lies below its bottom edge.
    const QRect screen = window().screen()->availableGeometry();
    // Waits because the window manager moves and frames the window in its own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(testing::shownFrame(&window())); }, 3000))
        << rawValue(tab) << ": the window reaches below the screen";
    photograph("tab-" + std::string(rawValue(tab)));
  }
  // The loop has selected every tab by now. A new tab changes this number.
  EXPECT_EQ(window().builtPageCount(), 6u);
}

// Grown while the window manager is still framing it, the window cannot
// know where its title bar goes: it waits for the frame, then moves up just
// enough to end on the screen.
TEST_F(SettingsWindowTest, AWindowGrownBeforeItIsFramedEndsOnTheScreenOnceFramed) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Every known application in the list makes the Apps page the tallest.
  BundleIDSet everyKnownApp;
  for (const auto& [id, name] : knownApps()) everyKnownApp.insert(id);
  preferences().setDeniedBundleIDs(everyKnownApp);
  // Shown through the controller, with no wait after it: the page has to change before the window
  // manager has framed the window.
  controller->show(SettingsTab::general);
  // Low on the screen, the short General page leaves no room below for the
  // tallest page, chosen at once: the window grows downwards past the bottom.
  window().move(window().x(), area.bottom() - window().height() - area.height() / 10);
  // On a work area from 0 to 999, a window 400 high was moved to y = 999 - 400 - 100 = 499 and
  // ends at 898. Growing by more than 101 takes it past the bottom.
  window().select(SettingsTab::apps);
  // The precondition of the rest: a window that never left the screen would pass the last check
  // without having moved.
  ASSERT_GT(window().geometry().bottom(), area.bottom()) << "the page is too short to reach below the screen";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  // The shown frame includes the title bar, so it is taller than the window itself only once the
  // window manager has added one.
  const auto framed = [&] { return testing::shownFrame(&window()).height() > window().height(); };
  ASSERT_TRUE(QTest::qWaitFor(framed, 5000)) << "the window manager never framed the window";
  // The whole frame must fit, so moving up too far fails just as moving too little does.
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(testing::shownFrame(&window())); }, 3000))
      << "the bottom edge or the title bar is off the screen";
}

TEST_F(SettingsWindowTest, ClosingKeepsTheTabThePagesAndThePlaceButEndsARecording) {
  showWindow();
  EXPECT_EQ(window().selected(), SettingsTab::general);
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Quellmar Settings – General"));
  photograph("general");
  // Kept to compare the address after reopening; an equal but rebuilt page would not do.
  QWidget* general = window().page(SettingsTab::general);
  ShortcutRecorder* recorder = page<GeneralSettingsView>(SettingsTab::general).cancelKeyRecorder();
  recorder->startRecording();
  ASSERT_TRUE(recorder->isRecording());
  const QPoint place = window().pos();

  window().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
  EXPECT_FALSE(recorder->isRecording()) << "closing ends the recording";
  showWindow();
  EXPECT_EQ(window().selected(), SettingsTab::general);
  EXPECT_EQ(window().page(SettingsTab::general), general) << "the same page, not a new one";
  EXPECT_EQ(window().pos(), place);
  // The abandoned recording left the key as it was, and the button names it again. The recorder
  // pointer is still good because the page was kept.
  EXPECT_EQ(recorder->findChild<QPushButton*>()->text(), QStringLiteral("Escape"));

  // Repeated with Apps, since the first round would also pass if showing without a tab simply went
  // back to General.
  showWindow(SettingsTab::apps);
  window().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
  showWindow();
  EXPECT_EQ(window().selected(), SettingsTab::apps) << "no tab: the last one";
}

TEST_F(SettingsWindowTest, TheWindowFollowsTheBannerDownwardsWithItsTopEdgeFixed) {
  setTrusted(false);
  showWindow();
  SetupBanner* banner = bannerOf(window(), SettingsTab::general);
  ASSERT_TRUE(banner->message().has_value());
  EXPECT_TRUE(banner->message()->isWarning);
  EXPECT_TRUE(banner->isVisible());
  photograph("banner-accessibility");
  // Top edge, height and banner height are taken while the banner still shows, as the expected
  // size is worked out from them: a window of 700 with a banner of 60 must end at 640.
  const int top = testing::shownFrame(&window()).top();
  const int tall = window().height();
  const int bannerHeight = banner->height();

  setTrusted(true);
  // The resize follows the change of trust with a delay, so the exact height is compared only
  // after the window has begun to shrink.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().height() < tall; }, 3000));
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(window().height(), tall - bannerHeight);
  EXPECT_EQ(testing::shownFrame(&window()).top(), top);
  EXPECT_EQ(window().height(), qRound(window().toolBar()->height() + window().contentHeight(SettingsTab::general)));

  // Less than half a pixel is no change at all.
  const int now = window().height();
  window().fitWindow(window().contentHeight(SettingsTab::general) + 0.4);
  EXPECT_EQ(window().height(), now);
  // A content height of zero is ignored; the window does not collapse to its toolbar.
  window().fitWindow(0);
  EXPECT_EQ(window().height(), now);
}

// The model strip shows whenever the on-device model is missing, whichever
// back end is chosen: corrections wait for it either way.
TEST_F(SettingsWindowTest, TheModelStripShowsAlsoWhenLocalModelsAreChosen) {
  preferences().setBackend(CorrectorBackend::local);
  setAvailability(Availability::unavailable(Reason::appleIntelligenceNotEnabled));
  showWindow(SettingsTab::languages);
  SetupBanner* banner = bannerOf(window(), SettingsTab::languages);
  ASSERT_TRUE(banner->isVisible());
  EXPECT_FALSE(banner->message()->isWarning);
  // Only the opening is compared, so what follows it can be reworded without touching this test.
  EXPECT_TRUE(banner->message()->text.starts_with(u"Quellmar's built-in corrector is not ready. "));
  photograph("banner-model");
  QTest::mouseClick(banner->setUpButton(), Qt::LeftButton);
  EXPECT_EQ(onboardingShown, 1);
  EXPECT_TRUE(window().isVisible()) << "the settings stay open";

  setAvailability(Availability::available());
  // No wait here: the strip must be gone by the time setAvailability returns.
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(SettingsWindowTest, MadeFromTheAppModelItOpensTheSetupThroughTheModelsCallback) {
  setTrusted(false);
  SettingsWindowController fromModel(*model);
  // Counts calls of a callback assigned after fromModel was made. A controller that copied the
  // callback in its constructor would leave this at 0.
  int shown = 0;
  // The callback is set at launch after the controllers are made.
  model->onShowOnboarding = [&] { ++shown; };
  fromModel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fromModel.window()));
  QTest::mouseClick(bannerOf(*fromModel.window(), SettingsTab::general)->setUpButton(), Qt::LeftButton);
  EXPECT_EQ(shown, 1);
  auto* general = dynamic_cast<GeneralSettingsView*>(fromModel.window()->page(SettingsTab::general));
  ASSERT_NE(general, nullptr);
  // Changed through the fixture's preferences and seen in the second controller's window, which
  // shows that both use one set of settings.
  preferences().setHotKeyEnabled(false);
  EXPECT_FALSE(general->hotKeyRecorder()->isEnabled()) << "the model's own settings";
  fromModel.window()->close();
}

TEST_F(SettingsWindowTest, TheKeyboardSwitchesTabsAndClosesTheWindow) {
  showWindow();
  struct Step {
    QKeySequence keys;
    SettingsTab reached;
  };
  // Each step starts from the tab the one before it reached, so the order matters. The last two
  // cross the ends of the row: back from General to About, then forward to General again. Qt
  // reports Shift+Tab as Key_Backtab.
  const Step steps[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), SettingsTab::models},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), SettingsTab::languages},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), SettingsTab::models},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), SettingsTab::general},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), SettingsTab::about},
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), SettingsTab::general},
  };
  for (const Step& step : steps) {
    QTest::keySequence(&window(), step.keys);
    EXPECT_EQ(window().selected(), step.reached) << step.keys.toString().toStdString();
    EXPECT_EQ(window().windowTitle().toStdString(), "Quellmar Settings – " + std::string(title(step.reached)));
  }

  // Tab reaches the toolbar's buttons; Space on one selects its tab.
  const std::vector<QWidget*> stops = tabStops(&window());
  auto* corrections = window().toolBar()->widgetForAction(window().tabAction(SettingsTab::corrections));
  ASSERT_NE(std::ranges::find(stops, corrections), stops.end()) << "the toolbar is out of the keyboard's reach";
  corrections->setFocus(Qt::TabFocusReason);
  // Space is sent only once the button really has the focus, which the window system may grant
  // late.
  ASSERT_TRUE(QTest::qWaitFor([&] { return corrections->hasFocus(); }, 3000));
  QTest::keyClick(corrections, Qt::Key_Space);
  EXPECT_EQ(window().selected(), SettingsTab::corrections);

  // A click or a key elsewhere takes the focus in the tab row along: no
  // other tab stays lit.
  auto* models = window().toolBar()->widgetForAction(window().tabAction(SettingsTab::models));
  QTest::mouseClick(models, Qt::LeftButton);
  EXPECT_EQ(window().selected(), SettingsTab::models);
  EXPECT_TRUE(models->hasFocus()) << "the focus stayed on " << QApplication::focusWidget()->accessibleName().toStdString();
  // The focus sits on the Models button from the click, so a switch by keyboard has to move it on
  // to Languages.
  QTest::keySequence(&window(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
  EXPECT_TRUE(window().toolBar()->widgetForAction(window().tabAction(SettingsTab::languages))->hasFocus());
  photograph("tab-focus-follows");

  QTest::keySequence(&window(), QKeySequence::Close);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
}

TEST_F(SettingsWindowTest, ComingBackToTheWindowReadsTheLoginItemAndTheTrustAgain) {
  showWindow();
  GeneralSettingsView& general = page<GeneralSettingsView>(SettingsTab::general);
  // It must start off, or finding it on later would prove nothing.
  ASSERT_FALSE(general.launchAtLoginSwitch()->isChecked());
  // Switched on elsewhere while the window is in the background.
  QWidget other;
  other.setWindowTitle(QStringLiteral("Elsewhere"));
  other.show();
  other.activateWindow();
  // The other window must really be active first; otherwise activating the settings window below
  // would be no change, and nothing would prompt it to read again.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(loginItems.registerApp());
  onDevice->setAvailability(Availability::unavailable(Reason::modelNotReady));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return general.launchAtLoginSwitch()->isChecked(); }, 3000));
  // The banner is the sign that the model's availability was read again, as that is what changed
  // in the background.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bannerOf(window(), SettingsTab::general)->isVisible(); }, 3000));
}

// Run on a 1024 × 600 screen of its own (a test program of its own); skips
// on the larger screen of the other runs.
TEST_F(SettingsWindowTest, SmallScreenCapsTheWindowAndScrollsTheFocusIntoView) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  if (area.height() > 700) GTEST_SKIP() << "needs the small screen";
  setTrusted(false);
  showWindow(SettingsTab::corrections);
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(testing::shownFrame(&window())); }, 3000))
      << "the title bar and the bottom edge stay on the screen";
  QScrollArea* scroll = window().pageArea(SettingsTab::corrections);
  ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the page scrolls";
  EXPECT_EQ(scroll->viewport()->width(), SettingsSurface::pageWidth) << "the page keeps its width";
  photograph("small-screen");

  const std::vector<QWidget*> stops = tabStops(&window());
  ASSERT_FALSE(stops.empty());
  QWidget* last = stops.back();
  // Measured on the page, not in the viewport: the last stop begins below the visible height, so
  // it can be seen only after scrolling.
  EXPECT_GT(last->mapTo(scroll->widget(), QPoint(0, 0)).y(), scroll->viewport()->height());
  // Starts one stop before the last and lets a real Tab key do the final move, so the scrolling is
  // tested as a user causes it. This takes at least two stops.
  stops[stops.size() - 2]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), last);
  // Measured in the viewport this time, so scrolling counts: a control at 700 on a page scrolled
  // by 300 is at 400, and with a height of 30 it ends at 430, inside a viewport of 450.
  const QPoint shown = last->mapTo(scroll->viewport(), QPoint(0, 0));
  EXPECT_GE(shown.y(), 0);
  EXPECT_LE(shown.y() + last->height(), scroll->viewport()->height()) << "the focus scrolled into view";
}

}  // namespace
}  // namespace quellmar::settings
