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
  ASSERT_FALSE(picture.isNull()) << "could not photograph " << state;
  const long scale = std::lround(screen->devicePixelRatio());
  const std::string name = std::string(state) + "-" + std::to_string(scale) + "x-" +
                           std::string(appearanceName(currentAppearance())) + ".png";
  ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(folder)));
  const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromStdString(name));
  ASSERT_TRUE(picture.save(path)) << "could not write " << path.toStdString();
}

}  // namespace quellmar::testing
