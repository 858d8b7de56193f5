// The executable as a user starts it, in a headless Wayland desktop
// (tests/support/wayland-session): `quellmar --correct` corrects the
// focused field of a native GTK 3 or Qt application exactly, follows the
// application in front, and `quellmar --undo` puts the field back.
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FieldHost.h"
#include "appshell/LaunchedQuellmar.h"
#include "WaylandSession.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FieldHost;
using testing::Toolkit;
using testing::waitFor;

// Runs `quellmar` with one option to its end; its exit status, or none.
std::optional<int> quellmarWith(const std::string& option) { return testing::runToEnd({QUELLMAR_EXECUTABLE, option}); }

// The running copy every test asks, started once: a user who has finished
// the setup (else its window would open and take the keyboard).
class RunningQuellmar : public ::testing::Environment {
 public:
  static testing::LaunchedQuellmar& get() { return *launched; }

  void SetUp() override {
    if (!testing::waylandCompositor()) return;
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(config / "quellmar");
    std::ofstream(config / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
    launched = std::make_unique<testing::LaunchedQuellmar>();
    // Its name on the bus: from then on it takes --correct.
    ASSERT_TRUE(waitFor([] { return testing::nameOwner() == launched->pid(); }, 30s)) << launched->log();
  }
  void TearDown() override { launched.reset(); }

 private:
  static inline std::unique_ptr<testing::LaunchedQuellmar> launched;
};
const auto* const runningQuellmar = ::testing::AddGlobalTestEnvironment(new RunningQuellmar);

class WaylandDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::waylandCompositor()) GTEST_SKIP() << "needs tests/support/wayland-session";
    ASSERT_TRUE(RunningQuellmar::get().isRunning()) << RunningQuellmar::get().log();
  }

  static std::unique_ptr<FieldHost> startHost(Toolkit toolkit) {
    auto host = FieldHost::start({toolkit, testing::FieldKind::entry, u""});
    EXPECT_TRUE(host) << host.error();
    return host ? std::move(*host) : nullptr;
  }

  // Types `text` at the end of the focused field, as the user would.
  static void typeAtEnd(FieldHost& host, const std::string& text, const std::u16string& expected) {
    ASSERT_TRUE(testing::sendKeys("key ctrl+End"));
    ASSERT_TRUE(testing::sendKeys("type " + text));
    ASSERT_TRUE(fieldShows(host, expected)) << "the typed text did not arrive: " << describe(host);
  }

  // Whether the field ends with exactly `text`, the caret at `caret` and
  // nothing selected.
  static bool fieldShows(FieldHost& host, const std::u16string& text, std::optional<std::int64_t> caret = {}) {
    return waitFor([&] {
      const auto state = host.state();
      return state && state->text == text && state->selectionStart == state->selectionEnd &&
             (!caret || state->selectionStart == *caret);
    }, 10s);
  }

  // A run goes on with the settled pulse after its write; a correction
  // asked before its end is ignored.
  static void waitOutTheRun() { std::this_thread::sleep_for(1500ms); }

  static std::string describe(FieldHost& host) {
    const auto state = host.state();
    if (!state) return "the host did not answer";
    return "\"" + QString::fromStdU16String(state->text).toStdString() + "\" selection " +
           std::to_string(state->selectionStart) + "-" + std::to_string(state->selectionEnd) + "\n" +
           RunningQuellmar::get().log();
  }

  static void saveScreenshot(const std::string& name) {
    const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
    if (!folder || !*folder) return;
    fs::create_directories(folder);
    const auto saved = testing::saveWaylandScreenshot((fs::path(folder) / (name + ".png")).string());
    EXPECT_TRUE(saved) << saved.error();
  }
};

class WaylandCorrection : public WaylandDesktop, public ::testing::WithParamInterface<Toolkit> {};

TEST_P(WaylandCorrection, CorrectsTheFocusedFieldExactlyAndUndoPutsItBack) {
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");

  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  saveScreenshot(std::string("corrected-") + testing::toolkitName(GetParam()));
  waitOutTheRun();

  // One character deleted: the caret where it was, after the restored text.
  ASSERT_EQ(quellmarWith("--undo"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorow", 13)) << describe(*host);
  waitOutTheRun();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandCorrection, ::testing::Values(Toolkit::gtk3, Toolkit::qt),
                         [](const auto& info) { return std::string(testing::toolkitName(info.param)); });

// Two applications with a field each: the one the compositor puts in front
// is corrected, the other is left as it is.
TEST_F(WaylandDesktop, CorrectsTheApplicationInFrontAndLeavesTheOtherAlone) {
  const auto gtk = startHost(Toolkit::gtk3);
  ASSERT_TRUE(gtk);
  typeAtEnd(*gtk, "teh cat", u"teh cat");
  const auto qt = startHost(Toolkit::qt);
  ASSERT_TRUE(qt);
  typeAtEnd(*qt, "teh dog", u"teh dog");

  ASSERT_TRUE(testing::activateWaylandWindow(gtk->pid()));
  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*gtk, u"the cat", 7)) << describe(*gtk);
  EXPECT_TRUE(fieldShows(*qt, u"teh dog", 7)) << describe(*qt);

  waitOutTheRun();
  ASSERT_TRUE(testing::activateWaylandWindow(qt->pid()));
  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*qt, u"the dog", 7)) << describe(*qt);
  EXPECT_TRUE(fieldShows(*gtk, u"the cat", 7)) << describe(*gtk);
  waitOutTheRun();
}

}  // namespace
}  // namespace quellmar
