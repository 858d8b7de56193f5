/*
 * Runs the permissions panel beside the real setup window under a window manager. The fixture sets
 * what the desktop reports, a poll step lets the panel look again, and the tests then check its
 * text, position and visibility. Time for the polls comes from the test's clock through tick(),
 * whereas window moves, focus and exposure happen in real time and have to be waited for.
 */
#include <QPushButton>
#include <QWindow>

#include "OnboardingFixture.h"
#include "Appearance.h"
#include "Screenshot.h"
#include "onboarding/DragToAllowView.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;

const QString serviceStep =
    QStringLiteral("Your desktop's accessibility service is not running. Install at-spi2-core, then log out and back in.");
const QString switchStep =
    QStringLiteral("Switch on assistive technologies in your desktop's accessibility settings, then come back.");

// frame() and panelArea() are in device pixels, while move() and screen areas use
// device-independent ones. Mixing the two goes unnoticed at scale 1 and fails at any other.
class DragToAllowPanelTest : public OnboardingTest {
 protected:
  // The setup window's frame as the window manager has it, and the panel,
  // in device pixels.
  QRect frame() const {
    const auto shown = workspace->windowFrame(static_cast<std::uint32_t>(view().winId()));
    // Without a frame from the window manager the result is an empty rectangle, which
    // moveWindowTo() does not accept as a finished move.
    if (!shown) return {};
    return QRectF(shown->minX(), shown->minY(), shown->size.width, shown->size.height).toRect();
  }
  QRect panelArea() const { return scaled(panel().view()->geometry()); }
  QRect scaled(const QRect& logical) const {
    const qreal scale = view().devicePixelRatioF();
    return {(logical.topLeft() * scale), logical.size() * scale};
  }
  qreal scale() const { return view().devicePixelRatioF(); }
  // The frame again, in device-independent pixels.
  QRect logicalFrame() const {
    const QRect shown = frame();
    return {(QPointF(shown.topLeft()) / scale()).toPoint(), (QSizeF(shown.size()) / scale()).toSize()};
  }
  // One poll step.
  void poll() { tick(DragToAllowPanel::pollInterval); }
  // Moves the window and waits until the window manager has moved it.
  void moveWindowTo(QPoint topLeft) {
    // The target must differ from the present place, or the wait runs its full five seconds and
    // fails.
    const QRect before = frame();
    view().move(topLeft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame() != before && frame().isValid(); }, 5000)) << "never moved";
    settled();
  }
  // Until the window manager has stopped moving the window.
  void settled() {
    QRect last;
    // Ends when two readings in a row agree, or after 100 turns if the window never rests.
    for (int turn = 0; turn < 100 && frame() != last; ++turn) {
      last = frame();
      settle(50);
    }
  }
  // The panel with the window it follows, in both desktop looks.
  void photographPanel(std::string_view state) {
    for (const auto appearance : quellmar::testing::allAppearances) {
      quellmar::testing::useAppearance(appearance);
      settle(60);
      quellmar::testing::saveScreenArea(
          panel().view()->geometry().united(logicalFrame()).adjusted(-20, -20, 20, 20), state);
    }
    // The appearance outlives the call, so the checks that follow get the light one back.
    quellmar::testing::useAppearance(quellmar::testing::Appearance::light);
  }
  void openPermissionsPageUntrusted() {
    trust(false);
    showWindow();
    // The window must be at rest before the panel is placed by its frame, or positions would be
    // compared with an older one.
    settled();
    walkTo(OnboardingPage::permissions);
    poll();
  }
};

TEST_F(DragToAllowPanelTest, WithoutAnAccessibilityServiceItSaysWhatToInstallUnderTheWindow) {
  hasAccessibilityService = false;
  openPermissionsPageUntrusted();
  ASSERT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().view()->step(), serviceStep);
  const QRect window = frame(), below = panelArea();
  // QRect's bottom() is the last row inside, hence the extra 1: a window from 100 with height 610
  // has bottom 709, and a panel at 724 leaves 724 - 709 - 1 = 14.
  EXPECT_NEAR(below.top() - window.bottom() - 1, 14 * scale(), 2 * scale());
  EXPECT_NEAR(below.center().x(), window.center().x(), 2 * scale());
  EXPECT_EQ(below.width(), qRound(470 * scale()));
  EXPECT_FALSE(panel().view()->isActiveWindow()) << "it never takes the focus";
  EXPECT_TRUE(view().isActiveWindow());
  photographPanel("panel-no-service");
  quellmar::testing::saveScreenshot(panel().view(), "panel-alone");
}

TEST_F(DragToAllowPanelTest, AfterAllowWithoutTrustItAsksForTheDesktopSwitch) {
  accessibility.setBusAnswers(false);
  openPermissionsPageUntrusted();
  EXPECT_FALSE(panel().isVisible()) << "nothing to say before the user allowed";
  permissions.requestAccessibility();
  settle();
  // The user's consent alone grants no trust here, so the next poll finds the permission allowed
  // but not working and shows the step for the desktop switch.
  consent.allow();
  poll();
  ASSERT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().view()->step(), switchStep);
  photographPanel("panel-after-allow");

  accessibility.setBusAnswers(true);
  trust(true);
  poll();
  EXPECT_FALSE(panel().isVisible()) << "trusted: nothing left to do";
  // Hidden is not stopped: on this page the panel keeps following the window even with nothing to
  // say.
  EXPECT_TRUE(panel().isFollowing());
}

TEST_F(DragToAllowPanelTest, ItFollowsTheWindowAndGoesAboveWhenThereIsNoRoomBelow) {
  hasAccessibilityService = false;
  openPermissionsPageUntrusted();
  ASSERT_TRUE(panel().isVisible());
  const QRect area = view().screen()->availableGeometry();
  moveWindowTo(area.topLeft() + QPoint(100, 60));
  poll();
  EXPECT_NEAR(panelArea().top() - frame().bottom() - 1, 14 * scale(), 2 * scale());
  EXPECT_NEAR(panelArea().center().x(), frame().center().x(), 2 * scale());

  // Leaves just 10 pixels under the window, too few for the gap and the panel, so it has to go
  // above.
  moveWindowTo(QPoint(area.center().x() - view().width() / 2, area.bottom() - logicalFrame().height() - 10));
  poll();
  EXPECT_NEAR(frame().top() - panelArea().bottom() - 1, 14 * scale(), 2 * scale()) << "above";
  photographPanel("panel-above");
}

TEST_F(DragToAllowPanelTest, ItHidesOnOtherPagesOnCloseAndWhenTrusted) {
  hasAccessibilityService = false;
  openPermissionsPageUntrusted();
  ASSERT_TRUE(panel().isVisible());
  footer().back()->click();
  settle();
  EXPECT_FALSE(panel().isVisible());
  // Leaving the page ends the following as well, unlike hiding because of trust.
  EXPECT_FALSE(panel().isFollowing());
  walkTo(OnboardingPage::permissions);
  poll();
  EXPECT_TRUE(panel().isVisible());
  view().close();
  settle();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_FALSE(panel().isFollowing());
  controller.show();
  // The panel follows the window's frame, which only a mapped window has.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view(), 5000));
  // Showing the window again does not bring the panel by itself; the test gives it a poll step
  // first.
  poll();
  EXPECT_TRUE(panel().isVisible()) << "back on the permissions page";
  trust(true);
  poll();
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(DragToAllowPanelTest, BackBringsTheSetupWindowBack) {
  hasAccessibilityService = false;
  openPermissionsPageUntrusted();
  ASSERT_TRUE(panel().isVisible());
  view().showMinimized();
  // Minimising is up to the window manager, so the test waits until the window is really hidden
  // before it clicks Back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view().windowHandle()->isExposed(); }, 5000))
      << "the window manager never minimised the window";
  QPushButton* back = panel().view()->backButton();
  EXPECT_EQ(back->accessibleName(), "Back to Quellmar");
  EXPECT_EQ(back->toolTip(), "Back to Quellmar");
  back->click();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view(), 5000));
  EXPECT_FALSE(view().isMinimized());
}

TEST_F(DragToAllowPanelTest, AHideWhileTheServiceIsAskedShowsNothing) {
  hasAccessibilityService = false;
  serviceAnswerDelay = 100ms;
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  // Comes while the question to the service is still open, as its answer takes 100 ms.
  panel().hide();
  // Now the late answer arrives. It would call for the panel, but the hide came first and must
  // win, also at the next poll.
  tick(100ms);
  poll();
  EXPECT_FALSE(panel().isVisible());
  // A second sleeper would mean that the hidden panel still had a poll of its own waiting.
  EXPECT_EQ(clock.sleeperCount(), 1u) << "only the permissions poll sleeps";
}

}  // namespace
}  // namespace quellmar::onboarding
