/*
 * Turns windows, screen areas and ready images into PNG files for the tests. Both screen paths
 * clip their rectangle to the screen, let pending paints through and repeat the grab until it
 * settles, while a ready image goes straight to the file. The look last set with useAppearance
 * becomes part of the file name, so it has to be set before the picture is taken.
 */
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Appearance.h"

namespace quellmar::testing {

namespace {

// Writes `picture` as <state>-<scale>x-<appearance>.png into the folder.
void writePicture(const QImage& picture, long scale, std::string_view state) {
  // Not tested for null here: callers must have found the variable set.
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  ASSERT_FALSE(picture.isNull()) << "could not photograph " << state;
  // The scale arrives rounded: a ratio of 1.5 gives 2, so the state "menu" in the dark look
  // becomes menu-2x-dark.png.
  const std::string name = std::string(state) + "-" + std::to_string(scale) + "x-" +
                           std::string(appearanceName(currentAppearance())) + ".png";
  ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(folder)));
  const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromStdString(name));
  ASSERT_TRUE(picture.save(path)) << "could not write " << path.toStdString();
}

// An empty value counts as not set.
bool screenshotsWanted() {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  return folder && *folder;
}

// Grabs `area` (device-independent pixels) of `screen` once our own paints
// are flushed and the pixels hold still.
QImage steadyGrab(QScreen* screen, const QRect& area) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  return steadyPicture(
      [&] { return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(); });
}

}  // namespace

QRect shownFrame(const QWidget* top) {
  // A widget that has no native window yet can only answer with its own frame.
  return top->windowHandle() ? top->windowHandle()->frameGeometry() : top->frameGeometry();
}

void saveScreenshot(QWidget* window, std::string_view state) {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  if (!folder || !*folder) return;
  ASSERT_TRUE(window && window->isVisible()) << "no window to photograph for " << state;
  QWidget* top = window->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top, 5000)) << state << ": the window never showed";
  // Exposed before the window manager has sized its frame, the window shows
  // inside an empty one for a moment.
  const auto framed = [&] {
    // For a 400x300 window an empty frame keeps the wait going; 400x300 already passes, so a
    // window without decorations does not time out.
    const QRect frame = shownFrame(top);
    return frame.width() >= top->width() && frame.height() >= top->height();
  };
  ASSERT_TRUE(QTest::qWaitFor(framed, 5000)) << state << ": the window manager never framed the window";
  QRect area = shownFrame(top);
  // Uniting gives one bounding rectangle, so whatever lies between two windows is in the picture
  // too.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other->isVisible() && other != top) area |= shownFrame(other);
  QScreen* screen = window->screen();
  area &= screen->geometry();
  ASSERT_FALSE(area.isEmpty()) << state << ": the window is not on the screen";
  writePicture(steadyGrab(screen, area), std::lround(screen->devicePixelRatio()), state);
}

void saveScreenArea(const QRect& area, std::string_view state) {
  if (!screenshotsWanted()) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect inside = area & screen->geometry();
  ASSERT_FALSE(inside.isEmpty()) << state << ": the area " << area.x() << "," << area.y() << " " << area.width() << "x"
                                 << area.height() << " is not on the screen";
  writePicture(steadyGrab(screen, inside), std::lround(screen->devicePixelRatio()), state);
}

QImage steadyPicture(const std::function<QImage()>& grab) {
  // At least two grabs are made, some 50 ms apart. When no two agree in time, the latest is
  // returned rather than a failure.
  QImage last = grab();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 2000) {
    QTest::qWait(50);
    QImage now = grab();
    if (now == last) break;
    last = std::move(now);
  }
  return last;
}

void saveImage(const QImage& image, std::string_view state) {
  if (!screenshotsWanted()) return;
  writePicture(image, std::lround(QGuiApplication::primaryScreen()->devicePixelRatio()), state);
}

}  // namespace quellmar::testing
