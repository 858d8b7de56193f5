// One Qt event loop for the whole program: the tests' D-Bus calls (the
// field hosts' accessibility checks, the compositor's answers) share it.
#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
