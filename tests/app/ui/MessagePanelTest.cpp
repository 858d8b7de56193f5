/*
 * Tests the floating message panel: where it is placed beside an anchor, how long a message stays,
 * and what happens to clicks and focus while it shows. One test calls the placement function with
 * fixed numbers; the others show real windows through a shared fixture. Window events need real
 * waiting with QTest, while dismissal is timed on a test clock that the tests advance by hand, so
 * real waits do not use up a message's four seconds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ui/MessagePanel.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/display/fake/FakeCompositor.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "Appearance.h"
#include "Screenshot.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

const std::u16string shortMessage = u"Fixed 3 mistakes.";
const std::u16string longMessage =
    u"Quellmar cannot read text until you allow Accessibility. Open the setup to allow it, then try the "
    u"shortcut again in the field you were typing in.";

class MessagePanelTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the panel already exists here, but no
  // test has shown it yet.
  MessagePanelTest() { platform::installFakeCompositor(false); }  // as on the session

  QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // An icon-sized anchor at `x` along the top of the visible area.
  QRect anchorAt(int x) const { return {x, available().top(), 24, 24}; }

  // Runs the events already pending before the clock moves, so that work queued by a preceding
  // show or hide is done first. The wait afterwards keeps the event loop turning for 30 ms of real
  // time, in which a dismissal that has come due can reach the panel.
  void advance(platform::Clock::Duration by) {
    QCoreApplication::processEvents();
    clock.advance(by);
    QTest::qWait(30);
  }

  // The panel works through an executor on this loop and with this clock, so both are declared
  // ahead of it: they are built before it and destroyed after it.
  platform::QtEventLoop loop;
  platform::TestClock clock;
  MessagePanel panel{asio::any_io_executor(platform::EventLoopExecutor(loop)), clock};
};

TEST(MessagePanelPlacementTest, CentresUnderTheAnchorInsideTheVisibleArea) {
  const QRect screen(0, 30, 1920, 1050);  // a top panel of 30 px
  const QSize size(288, 40);
  // The x is the anchor's centre less half the width: 900 + 12 - 144 = 768. The y is the anchor's
  // lower edge plus a gap of 6: 3 + 24 + 6 = 33. Near a side, x is held 8 px inside the visible
  // area, as in 1920 - 288 - 8 = 1624.
  const struct {
    const char* what;
    QRect anchor;
    std::optional<QRect> available;
    QPoint origin;
  } cases[] = {
      {"in the middle", {900, 3, 24, 24}, screen, {900 + 12 - 144, 33}},
      {"near the right edge", {1900, 3, 20, 24}, screen, {1920 - 288 - 8, 33}},
      {"near the left edge", {2, 3, 20, 24}, screen, {8, 33}},
      {"on a bottom panel, above the icon", {900, 1056, 24, 24}, QRect(0, 0, 1920, 1050), {768, 1056 - 6 - 40}},
      {"with no screen under it, unclamped", {1900, 3, 20, 24}, std::nullopt, {1910 - 144, 33}},
  };
  for (const auto& test : cases)
    EXPECT_EQ(MessagePanel::placement(size, test.anchor, test.available), QRect(test.origin, size)) << test.what;
  // A box of 400 px cannot keep both margins in 300 px. Keeping the right one gives x = -108, so
  // the box runs off the left side.
  EXPECT_EQ(MessagePanel::placement(QSize(400, 40), {100, 3, 24, 24}, QRect(0, 30, 300, 1050)).x(), 300 - 400 - 8)
      << "wider than the room: the right margin wins";
}

TEST_F(MessagePanelTest, ShowsSixPixelsUnderTheIconAndWrapsLongMessages) {
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    const QRect icon = anchorAt(available().center().x());
    panel.show(shortMessage, icon);
    QTest::qWait(50);
    ASSERT_TRUE(panel.isVisible());
    const QRect single = panel.window()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps to the first row below
    // the icon before the gap is added.
    EXPECT_EQ(single.top(), icon.bottom() + 1 + MessagePanel::gap);
    EXPECT_EQ(single.width(), 288);
    EXPECT_EQ(single.center().x(), icon.center().x());
    testing::saveScreenshot(panel.window(), "message-under-icon");

    panel.show(longMessage, icon);
    QTest::qWait(50);
    const QRect wrapped = panel.window()->geometry();
    EXPECT_EQ(wrapped.top(), single.top()) << "a longer message grows downwards";
    EXPECT_GT(wrapped.height(), single.height() + 20) << "the long message wraps onto several lines";
    testing::saveScreenshot(panel.window(), "message-wrapped");

    // The icon's centre lies about 18 px from the right edge, far less than half of the panel's
    // 288 px, so centring would overrun and the panel is pushed left.
    panel.show(shortMessage, anchorAt(available().right() - 30));
    QTest::qWait(50);
    EXPECT_EQ(panel.window()->geometry().right(), available().right() - MessagePanel::margin);
    testing::saveScreenshot(panel.window(), "message-near-right-edge");
    panel.hide();
  }
}

TEST_F(MessagePanelTest, WithoutATrayIconTheMessageShowsAtTheTopRightCorner) {
  panel.show(shortMessage, std::nullopt);
  QTest::qWait(50);
  const QRect frame = panel.window()->geometry();
  EXPECT_EQ(frame.right(), available().right() - MessagePanel::margin);
  EXPECT_EQ(frame.top(), available().top() + MessagePanel::gap);
  testing::saveScreenshot(panel.window(), "message-without-tray");
  panel.hide();
}

TEST_F(MessagePanelTest, StaysFourSecondsFromTheLatestMessage) {
  panel.show(shortMessage, anchorAt(400));
  advance(3s);
  panel.show(longMessage, anchorAt(400));
  // Now 6 s after the first message and 3 s after the second: a dismissal still counted from the
  // first would have come at 4 s.
  advance(3s);
  EXPECT_TRUE(panel.isVisible()) << "the second message stays a full 4 s";
  advance(1s);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(MessagePanelTest, HidingCancelsTheDismissalOfTheMessageBefore) {
  panel.show(shortMessage, anchorAt(400));
  advance(2s);
  panel.hide();
  EXPECT_FALSE(panel.isVisible());
  panel.hide();  // harmless when hidden
  panel.show(longMessage, anchorAt(400));
  // The clock stands at 4.5 s, past the 4 s at which the first message was due to go. The second
  // was shown at 2 s, so it goes at 6 s, which the next step reaches.
  advance(2500ms);
  EXPECT_TRUE(panel.isVisible()) << "the old dismissal, due now, did nothing";
  advance(1500ms);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(MessagePanelTest, ClicksPassThroughAndTheActiveWindowStaysActive) {
  QPushButton below(QStringLiteral("Below the message"));
  int clicks = 0;
  QObject::connect(&below, &QPushButton::clicked, [&] { ++clicks; });
  below.setGeometry(QRect(available().center() - QPoint(200, 100), QSize(400, 200)));
  below.show();
  below.activateWindow();
  // Without this wait the later check that the window is still active would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
  // Places the icon inside the button's own area, so that the panel below it covers part of the
  // button and a click there has to choose between the two.
  const QRect icon(below.geometry().center().x() - 12, below.geometry().top() + 20, 24, 24);
  panel.show(shortMessage, icon);
  QTest::qWait(200);
  EXPECT_EQ(QApplication::activeWindow(), &below) << "showing the message activates nothing";
  ASSERT_TRUE(panel.window()->geometry().intersects(below.geometry()));
  // A real click by the X server, at the panel's centre in device pixels.
  const QPoint centre = panel.window()->geometry().center() * below.devicePixelRatioF();
  // The click comes from outside the process, so the window system decides which window gets it;
  // an event sent by QTest would go straight to a chosen widget. The command returns before the
  // click is handled here, hence the retry below.
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                QString::number(centre.y()), QStringLiteral("click"),
                                                QStringLiteral("1")});
  QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 3000);
  EXPECT_TRUE(panel.isVisible());
  testing::saveScreenshot(panel.window(), "message-over-window");
  panel.hide();
}

TEST_F(MessagePanelTest, TheCancelButtonTakesAClickButNeverTheFocusAndStaysUntilWithdrawn) {
  QPushButton below(QStringLiteral("Below the message"));
  int belowClicks = 0;
  QObject::connect(&below, &QPushButton::clicked, [&] { ++belowClicks; });
  below.setGeometry(QRect(available().center() - QPoint(200, 100), QSize(400, 200)));
  below.show();
  below.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
  int cancels = 0;
  const QRect icon(below.geometry().center().x() - 12, below.geometry().top() + 20, 24, 24);
  panel.showCancel(u"Correcting\u2026", icon, [&] { ++cancels; });
  QTest::qWait(200);
  EXPECT_EQ(QApplication::activeWindow(), &below) << "showing the button activates nothing";
  // This pointer is used again after the button has been withdrawn, so the test relies on the
  // panel hiding the button and not deleting it.
  auto* cancel = panel.window()->findChild<QPushButton*>();
  ASSERT_TRUE(cancel && cancel->isVisible());
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  testing::saveScreenshot(panel.window(), "message-cancel-button");

  // A real click by the X server, on the button in device pixels.
  const QPoint centre =
      cancel->mapToGlobal(cancel->rect().center()) * below.devicePixelRatioF();
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                QString::number(centre.y()), QStringLiteral("click"),
                                                QStringLiteral("1")});
  QTRY_COMPARE_WITH_TIMEOUT(cancels, 1, 3000);
  EXPECT_EQ(belowClicks, 0) << "the click was the button's";
  EXPECT_EQ(QApplication::activeWindow(), &below) << "pressing the button activates nothing";

  // The press has run the callback but closed nothing, and well over four seconds change nothing
  // either: taking the button away is left to withdrawCancel.
  advance(10s);
  EXPECT_TRUE(panel.isVisible()) << "the button stays while the run goes on";
  panel.withdrawCancel();
  EXPECT_FALSE(panel.isVisible());

  // A message after it tells, lets clicks through again and goes after 4 s.
  panel.showCancel(u"Correcting\u2026", icon, [&] { ++cancels; });
  panel.show(shortMessage, icon);
  EXPECT_FALSE(cancel->isVisible());
  panel.withdrawCancel();
  EXPECT_TRUE(panel.isVisible()) << "withdrawing a button that is gone leaves the message";
  advance(4s);
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace quellmar
