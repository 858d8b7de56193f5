// The accessibility switch of the session's real at-spi-bus-launcher.
#include "platform/accessibility/linux/AccessibilityBusStatus.h"

#include "support/QtAwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// Needs the session bus of the desktop session and is skipped elsewhere. Each test gets a fresh Qt
// application and event loop.
class AccessibilityBusStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
  }
  template <class T>
  T await(asio::awaitable<T> body) {
    // Runs the awaitable on the Qt loop for at most 5 seconds. A failure is recorded but does not
    // stop the test, which goes on with a default value, so T must be default constructible.
    auto result = testing::awaitOnQt(loop_, std::move(body), 5s);
    EXPECT_TRUE(result.has_value());
    return result.value_or(T{});
  }

  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
  // members must be declared before app_.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QtEventLoop loop_;
};

TEST_F(AccessibilityBusStatusTest, TheSessionHasTheServiceWhateverItsSwitch) {
  // Switches it off from another process; --print-reply makes dbus-send wait for the answer, so
  // the change is done before the checks.
  ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                        "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                        "variant:boolean:false >/dev/null"),
            0);
  EXPECT_TRUE(await(AccessibilityBusStatus::isInstalled(250ms)));
  EXPECT_TRUE(await(AccessibilityBusStatus::enable(250ms)));
}

TEST_F(AccessibilityBusStatusTest, ReadsSetsAndObservesTheSwitch) {
  int changes = 0;
  auto watch = AccessibilityBusStatus::observe([&] { ++changes; });
  EXPECT_TRUE(await(AccessibilityBusStatus::isEnabled(250ms))) << "the session switches it on";
  ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                        "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                        "variant:boolean:false >/dev/null"),
            0);
  EXPECT_FALSE(await(AccessibilityBusStatus::isEnabled(250ms)));
  EXPECT_TRUE(await(AccessibilityBusStatus::enable(250ms)));
  EXPECT_TRUE(await(AccessibilityBusStatus::isEnabled(250ms)));
  QElapsedTimer waited;
  // Off and on again can tell two changes. The loop waits up to 2 seconds for both, but one is
  // enough to pass.
  waited.start();
  while (changes < 2 && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(changes, 1) << "PropertiesChanged was told";
}

}  // namespace
}  // namespace quellmar::platform
