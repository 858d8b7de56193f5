/*
 * Tests the tray icon, its menu and its messages together, using a real system tray and a fake
 * model. A test sets one of the model's observables, the controller is told that something changed
 * and reads the new state back, and the test then inspects the tray, the menu or the screen. In
 * the other direction, menu choices arrive in the model's list of performed actions. Events need
 * real time to settle, while message dismissal follows a test clock. One further test checks the
 * icon's tint by itself, without a tray.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ui/StatusIcon.h"
#include "app/ui/StatusItemController.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/display/fake/FakeCompositor.h"
#include "platform/observation/Observable.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DarkPalette.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>

#include "Appearance.h"
#include "Screenshot.h"

namespace quellmar {
namespace {

using ::testing::ElementsAre;

// A model whose every input is an observable the test sets.
struct FakeStatusModel {
  // The starting states describe a ready application with no message, so a test sets only what it
  // is about.
  platform::Observable<StatusIconState> icon{StatusIconState{"MenuBarIcon", u"Quellmar is ready"}};
  platform::Observable<StatusMenuState> menu{StatusMenuState{.header = u"Quellmar is ready",
                                                             .isReady = true,
                                                             .triggerHint = u"Press Ctrl+Shift+F to fix"}};
  platform::Observable<std::optional<std::u16string>> lastMessage;
  std::vector<StatusAction> performed;

  // Every function here captures this, so the fake must stay at its address and outlive whoever
  // holds the model. The change callbacks carry no value: the receiver fetches the current state
  // through the getters.
  StatusItemController::Model model() {
    return {
        .icon = [this] { return icon.get(); },
        .menu = [this] { return menu.get(); },
        .observe =
            [this](std::function<void()> changed) {
              // Icon and menu report through one callback, so a change to either looks the same to
              // the observer. The subscriptions go back to the caller, which decides how long to
              // keep watching. Messages are watched separately.
              std::vector<platform::Subscription> watches;
              watches.push_back(icon.observe([changed](const auto&) { changed(); }));
              watches.push_back(menu.observe([changed](const auto&) { changed(); }));
              return watches;
            },
        .observeMessage = [this](std::function<void()> changed) {
          return lastMessage.observe([changed](const auto&) { changed(); });
        },
        .lastMessage = [this] { return lastMessage.get(); },
        .perform = [this](StatusAction action, std::optional<ModelChoice>) { performed.push_back(action); },
    };
  }
};

class StatusItemTest : public ::testing::Test {
 protected:
  // The checks are made here and not in a constructor because ASSERT macros return from the
  // function, which a constructor does not allow. The tray places the icon in its own time, so the
  // tests wait for a usable position before they measure or click it.
  void SetUp() override {
    platform::installFakeCompositor(false);  // as on the session
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the session has no tray host";
    QTRY_VERIFY_WITH_TIMEOUT(controller.tray().geometry().isValid(), 5000);
    // Until the tray has embedded the icon, its geometry is the window's own at 0,0.
    QTRY_VERIFY_WITH_TIMEOUT(controller.tray().geometry().topLeft() != QPoint(0, 0), 5000);
  }

  QRect icon() const { return controller.tray().geometry(); }
  // The tray's corner of the screen, with room for the menu or message below.
  QRect trayArea() const {
    // Reaches 300 px to the left of the icon and 40 px past its right side, then is cut to the
    // screen. With a 24 px icon at x = 1890 on a screen 1920 wide, it runs from 1590 to the edge
    // instead of to 1954.
    return QRect(icon().topLeft() - QPoint(300, 0), QSize(icon().width() + 340, icon().height() + 8)) &
           QGuiApplication::primaryScreen()->geometry();
  }

  // Lets the event loop run for 80 ms of real time. The test clock does not move, so no message is
  // dismissed by it.
  void settle() { QTest::qWait(80); }

  // The controller holds functions that point into the fake and uses the loop and the clock, so it
  // is declared last: it is built after them and destroyed before them.
  platform::QtEventLoop loop;
  platform::TestClock clock;
  FakeStatusModel fake;
  StatusItemController controller{fake.model(), asio::any_io_executor(platform::EventLoopExecutor(loop)), clock};
};

TEST_F(StatusItemTest, EachStatusHasItsPictureAndTooltip) {
  const struct {
    const char* state;
    StatusIconState icon;
  } cases[] = {
      {"icon-ready", {"MenuBarIcon", u"Quellmar is ready"}},
      {"icon-correcting", {"sparkles", u"Quellmar is correcting"}},
      {"icon-paused", {"pause.circle", u"Quellmar is paused"}},
      {"icon-needs-setup", {"exclamationmark.triangle.fill", u"Quellmar needs setup"}},
      {"icon-downloading", {"arrow.down.circle", u"Downloading model, 42%", 0.42}},
      {"icon-update-waiting", {"MenuBarIcon", u"Quellmar is ready", std::nullopt, true}},
      {"icon-downloading-update-waiting", {"arrow.down.circle", u"Downloading model, 70%", 0.7, true}},
  };
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    for (const auto& test : cases) {
      fake.icon.set(test.icon);
      settle();
      EXPECT_EQ(controller.tray().toolTip(), QString::fromStdU16String(test.icon.title)) << test.state;
      const QImage picture = controller.iconImage(QSize(22, 22), 1);
      ASSERT_FALSE(picture.isNull()) << test.state;
      // The dot for a waiting update is looked for near the top right corner, at (19, 2) in a
      // picture 22 pixels wide.
      const QColor corner = picture.pixelColor(picture.width() - 3, 2);
      // Compares two truths, so the test fails both when the dot is missing and when it appears
      // without an update waiting.
      EXPECT_EQ(corner == status_icon::accentColor(), test.icon.updateWaiting) << test.state << ": the update dot";
      testing::saveScreenArea(trayArea(), test.state);
      // The larger picture is saved for looking at only; nothing is checked on it.
      QImage large = controller.iconImage(QSize(64, 64), 1);
      testing::saveImage(large, std::string(test.state) + "-enlarged");
    }
  }
}

// The most a pixel of the icon as the screen shows it stands out from the panel.
qreal inkContrast(const QRect& icon, const QColor& panel) {
  // Reads the pixels from the screen and not from the icon's image, so the result includes what
  // the tray itself does with the icon.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage shot = screen->grabWindow(0, icon.x(), icon.y(), icon.width(), icon.height()).toImage();
  // A contrast ratio of 1 means equal colours, the lowest there is. An empty grab therefore yields
  // 1 and cannot pass a check for 3.
  qreal most = 1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) most = std::max(most, ui::contrastRatio(shot.pixelColor(x, y), panel));
  return most;
}

// The tray's panel need not share the application's look: a dark theme's
// near-white icon vanished on a light panel. The session's panel is light,
// or dark in the run with a dark tray (--tray-background).
TEST_F(StatusItemTest, TheIconStandsOutOnThePanelInEveryLook) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The panel belongs to the tray and not to this application, so its colour is read once and used
  // for both looks.
  const auto panel = status_icon::panelColor(*screen, icon());
  ASSERT_TRUE(panel.has_value()) << "the panel could not be read";
  // Serves only to name the screenshots, so that runs on a light and on a dark panel do not
  // overwrite each other.
  const std::string shade = panel->lightnessF() < 0.5 ? "dark" : "light";
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    for (const auto& state : {StatusIconState{"MenuBarIcon", u"Quellmar is ready"},
                              StatusIconState{"pause.circle", u"Quellmar is paused"}}) {
      fake.icon.set(state);
      // The tray repaints some time after the state or look has changed, so the screen is read
      // again until the contrast reaches 3 or five seconds are over.
      QTRY_VERIFY_WITH_TIMEOUT(inkContrast(icon(), *panel) >= 3, 5000);
      testing::saveScreenArea(trayArea(), "icon-" + state.symbol + "-on-" + shade + "-panel");
    }
  }
}

// Which colour the symbols take on which panel, in either look.
TEST(StatusIconTint, StandsOutOnThePanelOrFollowsThePaletteWithoutOne) {
  const QPalette light = QApplication::style()->standardPalette();
  const QPalette dark = ui::darkPalette(QColor(0x30, 0x8c, 0xf6));
  // A look whose text stands out on its own window only.
  QPalette greys = light;
  // Text and window colour lie close on either side of the panel's 0x80 grey used below. By the
  // WCAG formula each reaches a contrast of only about 1.2 there, while black reaches about 5.3,
  // so black is expected instead of a palette colour.
  greys.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
  greys.setColor(QPalette::Window, QColor(0x90, 0x90, 0x90));
  // Without a known panel the text colour is used. With one, the text colour stays if it stands
  // out; otherwise the window colour takes its place, as for the dark look on a light panel, whose
  // near-white text would vanish.
  const struct {
    const char* what;
    QPalette palette;
    std::optional<QColor> panel;
    QColor expected;
  } cases[] = {
      {"light look, no panel", light, std::nullopt, light.color(QPalette::WindowText)},
      {"dark look, no panel", dark, std::nullopt, dark.color(QPalette::WindowText)},
      {"light look, light panel", light, QColor(0xdc, 0xda, 0xd5), light.color(QPalette::WindowText)},
      {"dark look, light panel", dark, QColor(0xdc, 0xda, 0xd5), dark.color(QPalette::Window)},
      {"light look, dark panel", light, QColor(0x1e, 0x1e, 0x1e), light.color(QPalette::Window)},
      {"dark look, dark panel", dark, QColor(0x1e, 0x1e, 0x1e), dark.color(QPalette::WindowText)},
      {"grey on grey, grey panel", greys, QColor(0x80, 0x80, 0x80), QColor(Qt::black)},
  };
  for (const auto& test : cases)
    EXPECT_EQ(status_icon::tintOn(test.panel, test.palette), test.expected) << test.what;
}

TEST_F(StatusItemTest, AClickOnTheIconOpensTheMenuWhichHidesTheMessage) {
  // The texts differ because setting the same message again would not show it. Each appearance
  // needs an entry here, since the pass number is the index.
  const std::u16string messages[] = {u"Fixed 3 mistakes.", u"Fixed 1 mistake."};
  for (std::size_t pass = 0; pass < std::size(testing::allAppearances); ++pass) {
    testing::useAppearance(testing::allAppearances[pass]);
    // The second pass has an update waiting, with a check possible.
    fake.menu.update([pass](StatusMenuState& state) {
      state.updatesConfigured = true;
      state.hasUpdater = pass == 1;
      state.updateWaiting = pass == 1;
      state.canCheckForUpdates = pass == 1;
    });
    fake.lastMessage.set(messages[pass]);
    settle();
    ASSERT_TRUE(controller.messages().isVisible());
    const QRect panel = controller.messages().window()->geometry();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel goes below the icon when the tray is at the top of the screen and above it when
    // the tray is at the bottom, so either distance is accepted.
    EXPECT_TRUE(panel.top() == icon().bottom() + 1 + MessagePanel::gap ||
                panel.bottom() + 1 + MessagePanel::gap == icon().top())
        << "6 px from the icon";
    EXPECT_LE(panel.right(), visible.right() - MessagePanel::margin + 1);
    testing::saveScreenArea(panel | trayArea(), "message-under-tray-icon");

    // Qt gives the position in logical pixels, while xdotool expects device pixels.
    const QPoint centre = icon().center() * qApp->devicePixelRatio();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                  QString::number(centre.y()), QStringLiteral("click"),
                                                  QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(controller.menu().isVisible(), 3000);
    EXPECT_FALSE(controller.messages().isVisible()) << "opening the menu takes the message away";
    settle();
    testing::saveScreenshot(&controller.menu(), pass == 1 ? "menu-open-update-waiting" : "menu-open");
    controller.menu().hide();
    // The clock has stood still since the message was set, so its four-second dismissal comes due
    // only here, after the menu has already hidden the message.
    clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_FALSE(controller.messages().isVisible()) << "the old dismissal does nothing";
  }
}

TEST_F(StatusItemTest, TheMenuFollowsEveryChangeAndItsChoicesReachTheModel) {
  fake.menu.update([](StatusMenuState& state) { state.leadingDownload = std::pair{LocalModel::gemma4_e2b, 0.05}; });
  settle();
  QList<QAction*> actions = controller.menu().actions();
  ASSERT_FALSE(actions.isEmpty());
  fake.menu.update([](StatusMenuState& state) { state.header = u"Downloading Gemma 4 E2B, 5%"; });
  settle();
  // The list is fetched again after the change because the menu may have been rebuilt, and the
  // actions fetched before it may no longer exist.
  actions = controller.menu().actions();
  EXPECT_EQ(actions.front()->text(), QStringLiteral("Downloading Gemma 4 E2B, 5%"));
  EXPECT_TRUE(actions.at(1)->isVisible()) << "Stop Downloading shows while a download runs";
  // Triggers the entries in the order in which the menu lists them, so the expected order below
  // also checks that Stop Downloading comes before Pause and Pause before Quit. The fake only
  // records the actions, so nothing in the menu's state changes during the loop.
  for (QAction* action : actions) {
    if (action->text() == QStringLiteral("Pause") || action->text() == QStringLiteral("Stop Downloading"))
      action->trigger();
    if (action->text() == QStringLiteral("Quit Quellmar")) {
      EXPECT_TRUE(action->shortcut().isEmpty()) << "a key shown in a tray's menu would do nothing";
      action->trigger();
    }
  }
  EXPECT_THAT(fake.performed, ElementsAre(StatusAction::cancelDownload, StatusAction::togglePause, StatusAction::quit));
}

TEST_F(StatusItemTest, TheModelsMenuIsOneChoiceOfRadioItems) {
  // The chosen model is also the one whose download failed, so the test shows that a failure
  // changes the title but does not move the check mark.
  fake.menu.update([](StatusMenuState& state) {
    state.modelOverride = ModelChoice::local(LocalModel::qwen35_2b);
    state.modelFailures = {{LocalModel::qwen35_2b, ModelLoadFailure::hubUnreachable}};
  });
  settle();
  QMenu* models = nullptr;
  for (QAction* action : controller.menu().actions())
    if (action->text() == QStringLiteral("Models")) models = action->menu();
  ASSERT_NE(models, nullptr);
  QStringList titles;
  QActionGroup* group = nullptr;
  for (QAction* action : models->actions()) {
    if (action->isSeparator()) continue;
    // Adds the check mark to the title, so that one comparison covers the order, the texts and
    // which item is chosen.
    titles << action->text() + (action->isChecked() ? QStringLiteral(" (checked)") : QString());
    ASSERT_NE(action->actionGroup(), nullptr) << action->text().toStdString();
    // The first item's group becomes the measure for the others. An exclusive group lets Qt keep
    // at most one item checked, but only among items that share it.
    if (!group) group = action->actionGroup();
    EXPECT_EQ(action->actionGroup(), group) << "one group for the one choice";
  }
  EXPECT_TRUE(group->isExclusive());
  EXPECT_EQ(titles, (QStringList{"Use Default Model (On-device)", "Qwen3.5 2B, download failed (checked)",
                                 "Gemma 4 E2B (3.3 GB)"}));
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    // Subtracting (120, -1) moves the menu 120 px to the left and one row down, to the first row
    // below the icon, since bottomLeft() still lies inside it.
    controller.menu().popup(icon().bottomLeft() - QPoint(120, -1));
    QTRY_VERIFY_WITH_TIMEOUT(controller.menu().isVisible(), 3000);
    settle();
    // A new look rebuilds the menu: its items are looked up afresh.
    QAction* item = nullptr;
    for (QAction* action : controller.menu().actions())
      if (action->text() == QStringLiteral("Models")) item = action;
    ASSERT_NE(item, nullptr);
    // The Right key opens the submenu of the active item, so Models has to be made active first.
    controller.menu().setActiveAction(item);
    QTest::keyClick(&controller.menu(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(item->menu()->isVisible(), 3000);
    settle();
    testing::saveScreenArea(controller.menu().geometry() | item->menu()->geometry(), "models-menu");
    // Closes the menu before the next look is applied, as that rebuilds it.
    controller.menu().hide();
    settle();
  }
}

TEST_F(StatusItemTest, TheSameMessageTwiceShowsOnce) {
  fake.lastMessage.set(u"Quellmar is paused.");
  settle();
  EXPECT_TRUE(controller.messages().isVisible());
  // Hides the message by hand, so that if the panel is visible after the next step, the repeated
  // text must have shown it.
  controller.messages().hide();
  fake.lastMessage.set(u"Quellmar is paused.");
  settle();
  EXPECT_FALSE(controller.messages().isVisible());
  // Clearing is itself a change, but one with nothing to show. It makes the same text count as new
  // when it is set again below.
  fake.lastMessage.set(std::nullopt);
  settle();
  EXPECT_FALSE(controller.messages().isVisible()) << "no message shows nothing";
  fake.lastMessage.set(u"Quellmar is paused.");
  settle();
  EXPECT_TRUE(controller.messages().isVisible()) << "after it was cleared the same text shows again";
  controller.messages().hide();
}

}  // namespace
}  // namespace quellmar
