// The executable as a user starts it corrects the focused GTK field of
// another process on the shortcut and on a double tap of Ctrl, the default.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "FieldHost.h"
#include "LaunchedQuellmar.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FieldHost;
using testing::runToEnd;
using testing::waitFor;

TEST(LaunchedCorrection, TheShortcutAndADoubleTapCorrectTheFocusedField) {
  if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
  auto host = FieldHost::start({testing::Toolkit::gtk3, testing::FieldKind::entry, u""});
  ASSERT_TRUE(host) << host.error();
  // A user who has finished the setup: otherwise the setup window opens at
  // launch and takes the keyboard from the field.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(config && *config);
  fs::create_directories(fs::path(config) / "quellmar");
  std::ofstream(fs::path(config) / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
  testing::LaunchedQuellmar quellmar;
  ASSERT_TRUE(waitFor([&] { return quellmar.log().find("Triggers armed: 3") != std::string::npos; }, 20s))
      << quellmar.log();
  const auto textIs = [&](const std::u16string& expected) {
    return waitFor([&] {
      const auto state = (*host)->state();
      return state && state->text == expected;
    }, 10s);
  };

  ASSERT_EQ(runToEnd({"xdotool", "type", "--delay", "1", "see you tomorow"}), 0);
  ASSERT_TRUE(textIs(u"see you tomorow"));
  ASSERT_EQ(runToEnd({"xdotool", "key", "ctrl+alt+super+space"}), 0);
  EXPECT_TRUE(textIs(u"see you tomorrow")) << quellmar.log();
  // The run goes on with the settled pulse; a trigger before its end is ignored.
  std::this_thread::sleep_for(1s);

  ASSERT_EQ(runToEnd({"xdotool", "key", "End", "type", "--delay", "1", ", teh day after"}), 0);
  ASSERT_TRUE(textIs(u"see you tomorrow, teh day after"));
  ASSERT_EQ(runToEnd({"xdotool", "key", "--delay", "120", "ctrl", "ctrl"}), 0);
  EXPECT_TRUE(textIs(u"see you tomorrow, the day after")) << quellmar.log();
  EXPECT_TRUE(quellmar.isRunning());
}

}  // namespace
}  // namespace quellmar
