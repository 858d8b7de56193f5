#include "WaylandDesktop.h"

#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "WaylandSession.h"
#include "platform/bundle/BuildInfo.h"

namespace quellmar::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::unique_ptr<LaunchedQuellmar> launched;

std::string replaced(std::string text, const std::string& slot, const std::string& value) {
  for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at + value.size()))
    text.replace(at, slot.size(), value);
  return text;
}

// The program as an install leaves it: stripped, beside the build's copy
// (whose resources it finds there), named by the desktop entry an install
// gives it, which asks KWin for its fake input. KWin hashes a client's
// executable when it connects: the build's copy, with its debugging
// sections, would hold KWin for seconds each time.
std::string installedProgram() {
  const std::string program = std::string(QUELLMAR_EXECUTABLE) + "-installed";
  const std::string partial = program + "." + std::to_string(getpid());
  if (std::system(("strip --strip-unneeded -o '" + partial + "' '" + QUELLMAR_EXECUTABLE + "'").c_str()) != 0)
    return QUELLMAR_EXECUTABLE;
  fs::rename(partial, program);
  std::ifstream in(QUELLMAR_DESKTOP_ENTRY_TEMPLATE);
  std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  entry = replaced(entry, "@QUELLMAR_EXECUTABLE@", program);
  entry = replaced(entry, "@QUELLMAR_DISPLAY_NAME@", platform::build_info::displayName);
  entry = replaced(entry, "@QUELLMAR_APP_ID@", platform::build_info::appID);
  const fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
  fs::create_directories(applications);
  std::ofstream(applications / (std::string(platform::build_info::appID) + ".desktop")) << entry;
  return program;
}

class RunningQuellmar : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!waylandCompositor()) return;
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(config / "quellmar");
    std::ofstream(config / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
    launched = waylandCompositor() == Compositor::kwin
                   ? std::make_unique<LaunchedQuellmar>(std::vector<std::string>{}, EnvironmentChanges{},
                                                        installedProgram())
                   : std::make_unique<LaunchedQuellmar>();
    // Its name on the bus: from then on it takes --correct.
    ASSERT_TRUE(waitFor([] { return nameOwner() == launched->pid(); }, 30s)) << launched->log();
    // Its parts are made by then, each with a connection of its own: KWin
    // stalls a moment for every client that connects.
    ASSERT_TRUE(waitFor([] { return launched->log().find("Triggers armed") != std::string::npos; }, 30s))
        << launched->log();
  }
  void TearDown() override { launched.reset(); }
};

}  // namespace

std::optional<int> quellmarWith(const std::string& option) { return runToEnd({QUELLMAR_EXECUTABLE, option}); }

LaunchedQuellmar& runningQuellmar() { return *launched; }

::testing::Environment* makeRunningQuellmar() { return new RunningQuellmar; }

void WaylandDesktop::SetUp() {
  if (!waylandCompositor()) GTEST_SKIP() << "needs tests/support/wayland-session";
  ASSERT_TRUE(launched && launched->isRunning()) << (launched ? launched->log() : "Quellmar did not start");
}

std::unique_ptr<FieldHost> WaylandDesktop::startHost(Toolkit toolkit) {
  auto host = FieldHost::start({toolkit, FieldKind::entry, u""});
  EXPECT_TRUE(host) << host.error();
  return host ? std::move(*host) : nullptr;
}

void WaylandDesktop::typeAtEnd(FieldHost& host, const std::string& text, const std::u16string& expected) {
  ASSERT_TRUE(sendKeys("key ctrl+End"));
  ASSERT_TRUE(sendKeys("type " + text));
  ASSERT_TRUE(fieldShows(host, expected)) << "the typed text did not arrive: " << describe(host);
}

bool WaylandDesktop::fieldShows(FieldHost& host, const std::u16string& text, std::optional<std::int64_t> caret) {
  return waitFor([&] {
    const auto state = host.state();
    return state && state->text == text && state->selectionStart == state->selectionEnd &&
           (!caret || state->selectionStart == *caret);
  }, 10s);
}

void WaylandDesktop::waitOutTheRun() { std::this_thread::sleep_for(1500ms); }

std::string WaylandDesktop::describe(FieldHost& host) {
  const auto state = host.state();
  if (!state) return "the host did not answer";
  return "\"" + QString::fromStdU16String(state->text).toStdString() + "\" selection " +
         std::to_string(state->selectionStart) + "-" + std::to_string(state->selectionEnd) + "\n" +
         (launched ? launched->log() : "");
}

void WaylandDesktop::saveScreenshot(const std::string& name) {
  const char* folder = std::getenv("QUELLMAR_SCREENSHOTS");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  // A field shows an edit on its next frame, after it says it took it.
  std::this_thread::sleep_for(300ms);
  const auto saved = saveWaylandScreenshot((fs::path(folder) / (name + ".png")).string());
  EXPECT_TRUE(saved) << saved.error();
}

}  // namespace quellmar::testing
