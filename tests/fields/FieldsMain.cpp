// The Qt application lives for the whole program and ends after the tests:
// our own windows' fields live in it.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
