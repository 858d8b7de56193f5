#include <gmock/gmock.h>

#include <QCoreApplication>

// The adapters read the X connection from Qt's event loop.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
