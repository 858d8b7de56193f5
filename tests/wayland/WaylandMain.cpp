// One Qt event loop for the whole program: the tests' D-Bus calls (the
// field hosts' accessibility checks, the compositor's answers) share it;
// and one running Quellmar, which every test asks.
#include <QCoreApplication>
#include <gmock/gmock.h>

#include "WaylandDesktop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  QCoreApplication application(argc, argv);
  ::testing::AddGlobalTestEnvironment(quellmar::testing::makeRunningQuellmar());
  return RUN_ALL_TESTS();
}
