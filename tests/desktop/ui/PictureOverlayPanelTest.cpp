/*
 * Checks the overlay that reaches the desktop as finished pictures and not as a window.
 * OverlayController drives a PictureOverlayDesktop, whose FakeScreenPicture shares a Record with
 * the test: it collects pictures and hides, and its scale and busy fields let the test play the
 * desktop's part. The scanning band follows PictureScene::now, while later pictures need the event
 * loop, so the tests move the clock and then wait.
 */
#include "desktop/ui/PictureOverlayPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstring>

#include "Screenshot.h"
#include "desktop/OverlayController.h"
#include "desktop/ui/OverlayPanel.h"
#include "platform/display/fake/FakeCompositor.h"
#include "platform/display/fake/FakeScreenPicture.h"

namespace quellmar {
namespace {

using platform::FakeScreenPicture;
using platform::Rect;

// A pixel is one four-byte element and rows follow each other without a gap, so row r starts at r
// * width. Copying by scanLine() leaves the layout of the target rows to QImage.
QImage imageOf(const platform::Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
  for (int row = 0; row < picture.height; ++row)
    std::memcpy(image.scanLine(row), picture.pixels.data() + static_cast<std::size_t>(row * picture.width),
                static_cast<std::size_t>(picture.width) * 4);
  return image;
}

struct PictureScene {
  PictureScene() { platform::installFakeCompositor(true); }

  double now = 1.4 * 1000.25;
  std::shared_ptr<FakeScreenPicture::Record> record = std::make_shared<FakeScreenPicture::Record>();
  PictureOverlayDesktop desktop{[record = record] { return std::make_unique<FakeScreenPicture>(record); },
                                [this] { return now; }};
  OverlayController overlay{desktop, nullptr};
  const std::vector<Rect> lines{{{120, 220}, {400, 18}}, {{120, 238}, {260, 18}}};
};

TEST(PictureOverlayPanel, DrawsExactlyWhatTheWindowPanelDraws) {
  for (const auto style : {OverlayStyle::scanning, OverlayStyle::settled}) {
    PictureScene scene;
    // The window panel paints at the session's scale: the picture is made at it too.
    const double scale = qApp->devicePixelRatio();
    // Has to be set before show(), as the first picture is made within that call.
    scene.record->scale = scale;
    scene.overlay.show(scene.lines, style);
    ASSERT_EQ(scene.record->shown.size(), 1u) << "the first picture goes at once";
    const auto& [frame, picture] = scene.record->shown.front();
    // Together the lines span x 120 to 520 and y 220 to 256; 4 more on each side gives 116, 216
    // and 408 by 44.
    EXPECT_EQ(frame, (Rect{{116, 216}, {408, 44}})) << "the lines with the controller's padding";
    ASSERT_EQ(picture.width, static_cast<int>(408 * scale));
    ASSERT_EQ(picture.height, static_cast<int>(44 * scale));

    // The X11 panel, shown the same view at the same moment, grabbed.
    OverlayPanel window([&scene] { return scene.now; });
    // The same lines relative to the frame: 120 - 116 = 4, 220 - 216 = 4 and 238 - 216 = 22.
    window.present(frame, {.rects = {{{4, 4}, {400, 18}}, {{4, 22}, {260, 18}}}, .style = style});
    if (style == OverlayStyle::settled) window.setPulse(0);
    QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The grab carries the screen's pixel ratio while imageOf() leaves it at 1, so both are put on
    // the same footing.
    drawn.setDevicePixelRatio(1);
    window.orderOut();
    const QImage pictured = imageOf(picture);
    EXPECT_EQ(pictured, drawn) << "style " << static_cast<int>(style);
    testing::saveImage(pictured, style == OverlayStyle::scanning ? "picture-overlay-scanning" : "picture-overlay-settled");
  }
}

TEST(PictureOverlayPanel, TheBandMovesFrameByFrameWhileTheDesktopKeepsUp) {
  PictureScene scene;
  scene.overlay.show(scene.lines, OverlayStyle::scanning);
  // 0.35 is a quarter of the 1.4 sweep; the wait below just gives the next picture time to be
  // painted.
  scene.now += 0.35;
  QTest::qWait(100);
  ASSERT_GE(scene.record->shown.size(), 2u);
  EXPECT_NE(scene.record->shown.front().picture, scene.record->shown.back().picture) << "the band moved";

  // While the desktop has not drawn the last picture no new one is painted.
  scene.record->busy = true;
  const auto before = scene.record->shown.size();
  QTest::qWait(100);
  EXPECT_EQ(scene.record->shown.size(), before);
  scene.record->busy = false;
  QTRY_VERIFY_WITH_TIMEOUT(scene.record->shown.size() > before, 1000);

  scene.overlay.hide();
  EXPECT_EQ(scene.record->hides, 1);
  const auto hidden = scene.record->shown.size();
  QTest::qWait(100);
  EXPECT_EQ(scene.record->shown.size(), hidden) << "nothing is painted once hidden";
}

TEST(PictureOverlayPanel, TheSettledPulseEndsTransparentAndThenStops) {
  PictureScene scene;
  scene.overlay.show(scene.lines, OverlayStyle::settled);
  // now is left alone here, so the pulse has to fade within these 800 ms of real time.
  QTest::qWait(800);
  ASSERT_GE(scene.record->shown.size(), 3u);
  const QImage last = imageOf(scene.record->shown.back().picture);
  for (int y = 0; y < last.height(); ++y)
    for (int x = 0; x < last.width(); ++x) ASSERT_EQ(qAlpha(last.pixel(x, y)), 0) << x << "," << y;
  bool lit = false;
  // last is fully transparent, as just checked, so a picture that differs from it had something
  // visible.
  for (const auto& shown : scene.record->shown) lit = lit || imageOf(shown.picture) != last;
  EXPECT_TRUE(lit) << "the highlight showed on the way";
  const auto done = scene.record->shown.size();
  QTest::qWait(100);
  EXPECT_EQ(scene.record->shown.size(), done) << "a settled picture that no longer changes is not sent again";
}

TEST(PictureOverlayPanel, PaintsInTheDesktopsDevicePixels) {
  PictureScene scene;
  scene.record->scale = 2;
  scene.overlay.show(scene.lines, OverlayStyle::scanning);
  ASSERT_FALSE(scene.record->shown.empty());
  const auto& [frame, picture] = scene.record->shown.front();
  // The frame stays 408 by 44 while the picture doubles to 816 by 88.
  EXPECT_EQ(picture.width, 2 * static_cast<int>(frame.size.width));
  EXPECT_EQ(picture.height, 2 * static_cast<int>(frame.size.height));
  testing::saveImage(imageOf(picture), "picture-overlay-scanning-2x");
}

}  // namespace
}  // namespace quellmar
