// The main of every window test program: a real application on the
// session's X display, in Fusion's light look to start with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "Appearance.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // The private desktop configures no icon theme; Adwaita is the one installed.
  QIcon::setThemeName(QStringLiteral("Adwaita"));
  // Closing a test's last window must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  quellmar::testing::useAppearance(quellmar::testing::Appearance::light);
  return RUN_ALL_TESTS();
}
