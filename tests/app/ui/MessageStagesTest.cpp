/*
 * Tests the message panel when it shows its messages through exchangeable stages instead of a
 * window of its own. Plain messages go to a stage that paints a picture or posts a notice, and the
 * Cancel button goes to a notice. The fakes behind the stages write what they were asked to show,
 * hide or withdraw into records shared with the fixture, and the tests read those records. A test
 * clock drives the dismissal.
 */
#include <gtest/gtest.h>

#include "app/ui/MessagePanel.h"
#include "app/ui/MessageStage.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/display/fake/FakeScreenPicture.h"
#include "platform/notifications/fake/FakeDesktopNotifications.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "Screenshot.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// The panel as on Wayland, where a window of ours would take the keyboard:
// messages painted for the desktop to show, the Cancel button a notice.
class WaylandMessagePanelTest : public ::testing::Test {
 protected:
  // Each call builds a new panel on the fixture's loop and clock, so a test can try several sets
  // of stages. The panel must not outlive the fixture.
  MessagePanel panelOn(MessageStages stages) {
    return MessagePanel(asio::any_io_executor(platform::EventLoopExecutor(loop)), clock, std::move(stages));
  }
  // The stages take ownership of the fakes, so a test cannot reach them afterwards. It looks at
  // the shared records instead, which also outlive the panel.
  MessageStages pictureAndNotices() {
    return {.plain = pictureMessageStage(std::make_unique<platform::FakeScreenPicture>(pictures)),
            .withCancel = noticeMessageStage(std::make_unique<platform::FakeDesktopNotifications>(notices))};
  }
  static QImage imageOf(const platform::Picture& picture) {
    // This QImage only refers to the picture's memory, with 4 bytes per pixel and no padding
    // between rows. The copy returned below owns its pixels and stays valid after the picture is
    // gone.
    QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                 picture.width * 4, QImage::Format_ARGB32_Premultiplied);
    return image.copy();
  }
  QRect anchor() const {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return {available.center().x(), available.top(), 24, 24};
  }
  // Pending events run before the clock moves, and the loop then turns for 30 ms so that a due
  // dismissal can take effect.
  void advance(platform::Clock::Duration by) {
    QCoreApplication::processEvents();
    clock.advance(by);
    QTest::qWait(30);
  }

  platform::QtEventLoop loop;
  platform::TestClock clock;
  std::shared_ptr<platform::FakeScreenPicture::Record> pictures = std::make_shared<platform::FakeScreenPicture::Record>();
  std::shared_ptr<platform::FakeDesktopNotifications::Record> notices =
      std::make_shared<platform::FakeDesktopNotifications::Record>();
};

TEST_F(WaylandMessagePanelTest, AMessageIsAPictureAtThePanelsPlaceAndNoWindowOfOurs) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    pictures->scale = scale;
    // The list of shown pictures starts empty for each scale, but the count of hides is kept,
    // which is why it is expected to be 1 after the first pass and 2 after the second.
    pictures->shown.clear();
    auto panel = panelOn(pictureAndNotices());
    panel.show(u"Fixed 3 mistakes.", anchor());
    ASSERT_EQ(pictures->shown.size(), 1u);
    const auto& [frame, picture] = pictures->shown.front();
    // The window is never mapped, so it has no geometry to compare with; its size hint gives the
    // size the picture should have.
    const QSize size = panel.window()->sizeHint();
    const QRect expected = MessagePanel::placement(size, anchor(), QGuiApplication::primaryScreen()->availableGeometry());
    // The frame stays in logical units whatever the scale, while the picture's size is in device
    // pixels: at scale 2, a frame 40 units high needs 80 rows.
    EXPECT_EQ(frame, (platform::Rect{{double(expected.x()), double(expected.y())},
                                     {double(expected.width()), double(expected.height())}}));
    EXPECT_EQ(picture.width, int(std::ceil(expected.width() * scale)));
    EXPECT_EQ(picture.height, int(std::ceil(expected.height() * scale)));
    EXPECT_FALSE(panel.window()->isVisible()) << "no window of ours is mapped";
    EXPECT_TRUE(panel.isVisible());

    const QImage image = imageOf(picture);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the rounded corner lets the desktop through";
    // Samples three logical pixels above the bottom edge, six rows at scale 2, in the middle
    // column and so away from the rounded corners.
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() - int(3 * scale))), 200) << "the panel is filled";
    // The text is drawn: the middle rows hold more than the fill's colour.
    QSet<QRgb> colours;
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, image.height() / 2));
    EXPECT_GT(colours.size(), 3);
    testing::saveImage(image, scale == 1 ? "wayland-message-1x" : "wayland-message-2x");

    advance(4s);
    EXPECT_EQ(pictures->hides, scale == 1 ? 1 : 2);
    EXPECT_FALSE(panel.isVisible());
  }
}

TEST_F(WaylandMessagePanelTest, TheCancelButtonIsANoticeWhoseButtonCancelsUntilWithdrawn) {
  auto panel = panelOn(pictureAndNotices());
  panel.show(u"Fixed 3 mistakes.", anchor());
  ASSERT_TRUE(panel.canOfferCancel());
  int cancels = 0;
  // The four seconds of the first message have not passed, so the hide counted next is caused by
  // this call and not by the dismissal.
  panel.showCancel(u"Correcting\u2026", anchor(), [&] { ++cancels; });
  EXPECT_EQ(pictures->hides, 1) << "the message gives way to the notice";
  ASSERT_EQ(notices->posted.size(), 1u);
  EXPECT_EQ(notices->posted[0].text, u"Correcting\u2026");
  ASSERT_TRUE(notices->posted[0].action);
  EXPECT_EQ(notices->posted[0].action->title, u"Cancel");
  // Calls the stored handler directly, as a press on the notice would. It runs the caller's
  // callback but leaves the notice up.
  notices->posted[0].action->onPress();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(pictures->shown.size(), 1u) << "nothing more is painted while the notice shows";

  advance(10s);
  EXPECT_EQ(notices->withdrawals, 0) << "the button stays while the run goes on";
  panel.withdrawCancel();
  EXPECT_EQ(notices->withdrawals, 1);
  EXPECT_FALSE(panel.isVisible());

  // The message after a run is a picture again.
  panel.showCancel(u"Correcting\u2026", anchor(), [&] { ++cancels; });
  // Showing a message while the button is offered withdraws the notice by itself: the count goes
  // from 1 to 2 without a call to withdrawCancel.
  panel.show(u"Fixed 3 mistakes.", anchor());
  EXPECT_EQ(notices->withdrawals, 2);
  EXPECT_EQ(pictures->shown.size(), 2u);
}

TEST_F(WaylandMessagePanelTest, WhereOnlyPicturesShowNoCancelButtonIsOffered) {
  auto pictureOnly = panelOn({.plain = pictureMessageStage(std::make_unique<platform::FakeScreenPicture>(pictures))});
  EXPECT_FALSE(pictureOnly.canOfferCancel()) << "clicks pass through a picture";
  // Only the plain stage is given here, yet Cancel can be offered, because a notice can carry a
  // button and a picture cannot. What counts is the kind of stage, not whether a second one is
  // set.
  auto noticesOnly = panelOn({.plain = noticeMessageStage(std::make_unique<platform::FakeDesktopNotifications>(notices))});
  EXPECT_TRUE(noticesOnly.canOfferCancel());
  noticesOnly.show(u"Fixed 3 mistakes.", anchor());
  ASSERT_EQ(notices->posted.size(), 1u);
  EXPECT_FALSE(notices->posted[0].action) << "a plain message has no button";
  EXPECT_FALSE(noticesOnly.window()->isVisible());
  noticesOnly.hide();
  EXPECT_EQ(notices->withdrawals, 1);
}

}  // namespace
}  // namespace quellmar
