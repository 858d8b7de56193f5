// The Qt application lives for the whole program: the overlay, the Qt main
// executor and the X11 keyboard need it.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
