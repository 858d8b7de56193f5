/*
 * Shows the overlay above a white window and checks what it paints and what it lets through. The
 * tests call show() and hide() on OverlayController, which drives an OverlayPanel through
 * QtOverlayDesktop, and then find that panel among Qt's top-level widgets. The scanning band
 * follows Scene::now, so a test sets the time, lets the event loop run with settle(), and then
 * reads pixels or saves a screenshot.
 */
#include "desktop/ui/OverlayPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "Screenshot.h"
#include "desktop/OverlayController.h"
#include "platform/display/fake/FakeCompositor.h"

namespace quellmar {
namespace {

using platform::Rect;

// A field-like white window under the overlay, and the overlay over it on a
// clock the test sets.
struct Scene {
  Scene() {
    platform::installFakeCompositor(true);  // the session runs one
    background.setWindowTitle("Field");
    background.setAutoFillBackground(true);
    QPalette white = background.palette();
    white.setColor(QPalette::Window, Qt::white);
    background.setPalette(white);
    button = new QPushButton("Behind the overlay", &background);
    button->setGeometry(40, 40, 200, 40);
    background.setGeometry(100, 100, 600, 400);
    background.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&background));
  }

  // Screen pixels of a point of the background window.
  Rect screenRect(double x, double y, double w, double h) const {
    const QPoint origin = background.mapToGlobal(QPoint(0, 0));
    const double ratio = background.devicePixelRatioF();
    // mapToGlobal() gives logical coordinates while the overlay is handed device pixels: at a
    // ratio of 2 a width of 400 becomes 800.
    return {{(origin.x() + x) * ratio, (origin.y() + y) * ratio}, {w * ratio, h * ratio}};
  }
  QColor screenPixel(int x, int y) const {
    const QPoint global = background.mapToGlobal(QPoint(x, y));
    // Grabs the screen and not the widget, whose own grab would lack the overlay lying above it.
    return background.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
  }
  OverlayPanel* panel() const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* panel = dynamic_cast<OverlayPanel*>(widget)) return panel;
    return nullptr;
  }
  void settle() {
    QTest::qWait(150);
    QApplication::processEvents();
  }

  double now = 0;
  QWidget background;
  QPushButton* button;
  // The lambda reads now and the overlay is built on desktop, so each is declared before its user
  // and destroyed after it.
  QtOverlayDesktop desktop{[this] { return now; }};
  OverlayController overlay{desktop, nullptr};
};

TEST(OverlayPanel, ScanningBlendsInsideAndLeavesTheRestAlone) {
  Scene scene;
  scene.overlay.show({scene.screenRect(20, 120, 400, 24), scene.screenRect(20, 150, 300, 24)}, OverlayStyle::scanning);
  ASSERT_NE(scene.panel(), nullptr);
  for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
    // Whole sweeps plus a fraction: phase 0.25 gives 1.4 * 1000.25 = 1400.35, a quarter of the way
    // through.
    scene.now = 1.4 * (1000 + phase);
    scene.settle();
    testing::saveScreenshot(&scene.background, "overlay-scanning-" + std::to_string(int(phase * 100)));
  }
  // Away from the band (phase 0 puts it at the left edge).
  scene.now = 1.4 * 1000.75;
  scene.settle();
  // The first line spans x 20 to 420 and y 120 to 144, so (40, 132) lies in it and (500, 132) to
  // its right.
  const QColor inside = scene.screenPixel(40, 132), outside = scene.screenPixel(500, 132);
  EXPECT_EQ(outside, QColor(Qt::white)) << outside.name().toStdString();
  EXPECT_NE(inside, QColor(Qt::white));
  EXPECT_GT(inside.lightness(), 150) << "a 0.16 fill over white stays light: " << inside.name().toStdString();
}

TEST(OverlayPanel, SettledAtFullPulseAndFortyLines) {
  Scene scene;
  std::vector<Rect> lines;
  for (int i = 0; i < 40; ++i) lines.push_back(scene.screenRect(20 + (i % 2) * 10, 10 + i * 9.5, 250 + (i % 5) * 40, 8));
  scene.overlay.show(lines, OverlayStyle::scanning);
  scene.now = 1.4 * 1000.4;
  scene.settle();
  testing::saveScreenshot(&scene.background, "overlay-scanning-40-lines");

  scene.overlay.show({scene.screenRect(60, 200, 120, 22)}, OverlayStyle::settled);
  scene.panel()->setPulse(1);
  scene.settle();
  testing::saveScreenshot(&scene.background, "overlay-settled");
  // The pulse runs its course on its own.
  scene.overlay.show({scene.screenRect(60, 200, 120, 22)}, OverlayStyle::settled);
  EXPECT_TRUE(QTest::qWaitFor([&] { return scene.panel()->pulse() == 0; }, 5000)) << scene.panel()->pulse();
}

TEST(OverlayPanel, ClicksAndKeysGoToTheWindowBelow) {
  Scene scene;
  scene.background.activateWindow();
  QTest::qWait(100);
  const WId active = QApplication::activeWindow() ? QApplication::activeWindow()->winId() : 0;
  scene.overlay.show({scene.screenRect(30, 30, 220, 60)}, OverlayStyle::scanning);
  scene.settle();
  ASSERT_TRUE(scene.panel()->isVisible());
  EXPECT_TRUE(scene.panel()->testAttribute(Qt::WA_ShowWithoutActivating));

  int clicks = 0;
  QObject::connect(scene.button, &QPushButton::clicked, [&] { ++clicks; });
  const QPoint centre = scene.button->mapToGlobal(scene.button->rect().center());
  // This click goes through the X server, which picks the window under the pointer.
  // QTest::mouseClick would hand the event straight to the button and prove nothing about the
  // overlay.
  QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
  QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 3000);
  EXPECT_EQ(QApplication::activeWindow() ? QApplication::activeWindow()->winId() : 0, active);

  scene.overlay.hide();
  EXPECT_FALSE(scene.panel()->isVisible());
}

}  // namespace
}  // namespace quellmar
