#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Appearance.h"

namespace quellmar::testing {

namespace {

// Writes `picture` as <state>-<scale>x-<appearance>.png into the folder.
void writePicture(const QImage& picture, long scale, std::string_view state) {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  ASSERT_FALSE(picture.isNull()) << "could not photograph " << state;
  const std::string name = std::string(state) + "-" + std::to_string(scale) + "x-" +
                           std::string(appearanceName(currentAppearance())) + ".png";
  ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(folder)));
  const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromStdString(name));
  ASSERT_TRUE(picture.save(path)) << "could not write " << path.toStdString();
}

bool screenshotsWanted() {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  return folder && *folder;
}

}  // namespace

void saveScreenshot(QWidget* window, std::string_view state) {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  if (!folder || !*folder) return;
  ASSERT_TRUE(window && window->isVisible()) << "no window to photograph for " << state;
  // Let pending paints and the window manager's frame arrive first.
  QTest::qWait(150);
  QRect area = window->window()->frameGeometry();
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other->isVisible() && other != window->window()) area |= other->frameGeometry();
  QScreen* screen = window->screen();
  area &= screen->geometry();
  const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  writePicture(picture.toImage(), std::lround(screen->devicePixelRatio()), state);
}

void saveScreenArea(const QRect& area, std::string_view state) {
  if (!screenshotsWanted()) return;
  QTest::qWait(150);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect inside = area & screen->geometry();
  ASSERT_FALSE(inside.isEmpty()) << state << ": the area " << area.x() << "," << area.y() << " " << area.width() << "x"
                                 << area.height() << " is not on the screen";
  const QPixmap picture = screen->grabWindow(0, inside.x(), inside.y(), inside.width(), inside.height());
  writePicture(picture.toImage(), std::lround(screen->devicePixelRatio()), state);
}

void saveImage(const QImage& image, std::string_view state) {
  if (!screenshotsWanted()) return;
  writePicture(image, std::lround(QGuiApplication::primaryScreen()->devicePixelRatio()), state);
}

}  // namespace quellmar::testing
