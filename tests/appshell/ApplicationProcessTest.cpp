// The quellmar executable itself, started as a user starts it, inside the
// test's private desktop.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LaunchedQuellmar.h"
#include "app/LaunchProblem.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EnvironmentChanges;
using testing::LaunchedQuellmar;
using testing::waitFor;

class ApplicationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so nothing is launched on a desktop that
    // the session script did not set up.
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
  }
  TemporaryFolder config;
};

// Runs the executable with `changes`, sends `signal` after `delay` when
// given, and waits at most 10 s for it to end.
struct Ended {
  // None when a signal ended the program, or when it was still running after the wait and had to
  // be killed.
  std::optional<int> exitStatus;
  std::string standardError;
};
Ended runQuellmar(const EnvironmentChanges& changes, std::optional<int> signal, std::chrono::milliseconds delay = 0ms) {
  LaunchedQuellmar quellmar({}, changes);
  // Without a signal the delay is not used, and a program that does not end by itself is killed
  // when the 10 s are over.
  if (signal) {
    std::this_thread::sleep_for(delay);
    quellmar.signal(*signal);
  }
  // Waiting comes before reading the log, so the text returned includes what the program wrote
  // while shutting down.
  const auto status = quellmar.exitStatus(10s);
  return {status, quellmar.log()};
}

// The first line of a helper program's standard error that `wanted` takes,
// waited for; empty when none came.
template <class Wanted>
std::string lineOf(LaunchedQuellmar& program, Wanted wanted) {
  std::string found;
  // waitFor calls the condition once more after it first holds, so the search has to be
  // repeatable. Each call reads the log from its start, as the program may have written more since
  // the last poll.
  waitFor([&] {
    std::istringstream lines(program.log());
    for (std::string line; std::getline(lines, line);)
      if (wanted(line)) return found = line, true;
    return false;
  }, 10s);
  return found;
}

TEST_F(ApplicationProcessTest, QuitsOnTerminationSignalsWithStatusZero) {
  // Started with SIGINT ignored, as a shell starts a background job.
  const auto previous = signal(SIGINT, SIG_IGN);
  // Inside the loop `signal` is the number and hides the C function of that name. The call that
  // restores the handler therefore stands after the loop.
  for (const int signal : {SIGTERM, SIGINT}) {
    // Sent once it runs: before main blocks it, an ignored SIGINT is lost.
    LaunchedQuellmar quellmar({}, {{"XDG_CONFIG_HOME", config.path().string()}});
    waitFor([&] { return quellmar.log().find("Triggers armed") != std::string::npos; }, 20s);
    quellmar.signal(signal);
    EXPECT_EQ(quellmar.exitStatus(10s), 0) << strsignal(signal) << ": " << quellmar.log();
  }
  // The disposition belongs to the whole test process and is inherited by programs it starts, so
  // it is put back for the tests that follow.
  signal(SIGINT, previous);
}

TEST_F(ApplicationProcessTest, OpensTheSetupAtLaunchUntilItWasCompleted) {
  const struct {
    const char* what;
    const char* settings;
    bool opens;
  } cases[] = {
      {"a first launch", nullptr, true},
      {"setup left half-way", R"({"hasCompletedOnboarding": false})", true},
      {"setup completed, Accessibility allowed", R"({"hasCompletedOnboarding": true})", false},
  };
  // Each case gets a folder of its own, so that settings written by one launch cannot decide the
  // next. With null settings no file is written at all, which is what a first launch finds.
  for (const auto& test : cases) {
    TemporaryFolder folder;
    if (test.settings) {
      fs::create_directories(folder.path() / "quellmar");
      std::ofstream(folder.path() / "quellmar" / "settings.json") << test.settings;
    }
    // The 2 s have to be enough for the program to decide about the setup and log it, as the
    // signal is sent without looking at the log first.
    const Ended ended = runQuellmar({{"XDG_CONFIG_HOME", folder.path().string()}}, SIGTERM, 2s);
    EXPECT_EQ(ended.exitStatus, 0) << test.what << ": " << ended.standardError;
    // Comparing the two booleans checks both directions: the line has to be there when the setup
    // opens and missing when it does not.
    EXPECT_EQ(ended.standardError.find("Opening setup at launch") != std::string::npos, test.opens)
        << test.what << ": " << ended.standardError;
  }
}

// A session bus that can start no service: no accessibility bus on it.
constexpr const char* busWithoutServices = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Two helper programs supply the broken surroundings: a session bus that starts no services and an
// X display without XTEST. Each case then launches the executable with one thing missing and
// expects its sentence in the log, exit status 1 and, where a display can be used, a window.
TEST_F(ApplicationProcessTest, ALaunchThatCannotWorkSaysWhyInAWindowAndExitsWithStatusOne) {
  std::ofstream(config.path() / "bus.conf") << busWithoutServices;
  // The address is printed on descriptor 2 because log() reads only standard error. With --nofork
  // the daemon stays in the process that was spawned, so the destructor stops the daemon itself.
  LaunchedQuellmar bus({"--nofork", "--nopidfile", "--config-file=" + (config.path() / "bus.conf").string(),
                        "--print-address=2"},
                       {}, "/usr/bin/dbus-daemon");
  const std::string busAddress = lineOf(bus, [](const std::string& line) { return line.starts_with("unix:"); });
  ASSERT_FALSE(busAddress.empty());
  LaunchedQuellmar display({"-displayfd", "2", "-nolisten", "tcp", "-extension", "XTEST"}, {}, "/usr/bin/Xvfb");
  // Xvfb picks a free number and writes it on a line of its own; the digits-only test passes over
  // its other messages. A line "99" gives ":99", and no line at all leaves just ":", which the
  // assertion below rejects.
  const std::string displayWithoutXTest = ":" + lineOf(display, [](const std::string& line) {
    return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
  });
  ASSERT_NE(displayWithoutXTest, ":");

  const struct {
    const char* what;
    EnvironmentChanges changes;
    LaunchProblem problem;
    // An empty string is not the same as none: it stands for the DISPLAY of the test itself, as
    // windowsOf takes it.
    std::optional<std::string> boxOn;  // the display the box shows on; none when no window can show
  } cases[] = {
      // A Wayland session is one even with an X display (Xwayland), whose
      // windows could show nothing of the native ones.
      {"a Wayland session whose compositor is gone", {{"WAYLAND_DISPLAY", "wayland-0"}},
       LaunchProblem::waylandUnreachable, std::nullopt},
      {"a Wayland session that names no compositor",
       {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt}},
       LaunchProblem::waylandUnreachable, std::nullopt},
      {"no display", {{"DISPLAY", std::nullopt}}, LaunchProblem::noDisplay, std::nullopt},
      {"no accessibility bus", {{"DBUS_SESSION_BUS_ADDRESS", busAddress}}, LaunchProblem::noAccessibilityBus, ""},
      {"a display without XTEST", {{"DISPLAY", displayWithoutXTest}}, LaunchProblem::noXTest, displayWithoutXTest},
  };
  for (const auto& test : cases) {
    EnvironmentChanges changes = test.changes;
    changes["XDG_CONFIG_HOME"] = config.path().string();
    LaunchedQuellmar quellmar({}, changes);
    const std::string sentence = text::toUtf8(message(test.problem)) + "\n";
    if (test.boxOn) {
      // The wait also stops when the program has ended, so a launch that dies early fails at once
      // in the next check instead of using up the 20 s.
      EXPECT_TRUE(waitFor([&] {
        return !quellmar.isRunning() || !testing::windowsOf(quellmar.pid(), "^Quellmar$", *test.boxOn).empty();
      }, 20s));
      EXPECT_TRUE(quellmar.isRunning()) << test.what << ": the box waits to be read; " << quellmar.log();
      EXPECT_FALSE(testing::windowsOf(quellmar.pid(), "^Quellmar$", *test.boxOn).empty()) << test.what;
      // Closing the box and quitting end alike (OK is pressed in the box's own test).
      quellmar.signal(SIGTERM);
    }
    EXPECT_EQ(quellmar.exitStatus(10s), 1) << test.what << ": " << quellmar.log();
    const std::string log = quellmar.log();
    EXPECT_NE(log.find(sentence), std::string::npos) << test.what << ": " << log;
    // The first and the last place of the sentence are the same only if it occurs once.
    EXPECT_EQ(log.find(sentence), log.rfind(sentence)) << test.what << ": said once";
  }
}

// Whether a window of `pid` sits inside the XEmbed tray of `tray`.
bool dockedInto(pid_t pid, pid_t tray) {
  // The pattern ".*" takes windows of any name, as neither the tray's window nor the icon's is
  // known by name here.
  const auto trays = testing::windowsOf(tray, ".*");
  for (const auto& window : trays) {
    const std::string tree = testing::commandOutput("xwininfo -tree -id " + window + " 2>/dev/null");
    for (const auto& own : testing::windowsOf(pid, ".*")) {
      std::ostringstream hex;
      // xdotool prints window ids in decimal and xwininfo in hexadecimal, so the id is converted
      // before the search: 4194311 becomes "0x400007". The space added in the search keeps it from
      // matching a longer id such as "0x4000071".
      hex << "0x" << std::hex << std::stoul(own);
      if (tree.find(hex.str() + " ") != std::string::npos) return true;
    }
  }
  return false;
}

// The executable is launched twice with the same settings: first with no tray running, so that one
// can appear later, then with that tray already in place.
TEST_F(ApplicationProcessTest, WithoutATrayHostItSaysHowToReachTheMenuAndDocksIntoALaterTray) {
  fs::create_directories(config.path() / "quellmar");
  std::ofstream(config.path() / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
  const testing::EnvironmentChanges environment{{"XDG_CONFIG_HOME", config.path().string()}};
  // Declared outside the block so that the tray outlives the first launch and is there from the
  // start for the second.
  std::optional<LaunchedQuellmar> tray;
  {
    LaunchedQuellmar quellmar({}, environment);
    ASSERT_TRUE(waitFor([&] { return quellmar.log().find("No tray host at launch") != std::string::npos; }, 20s))
        << quellmar.log();
    // The tray is built in place, since a LaunchedQuellmar can be neither copied nor moved.
    tray.emplace(std::vector<std::string>{"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "240",
                                          "--height", "28", "--transparent", "false"},
                 testing::EnvironmentChanges{}, "/usr/bin/trayer");
    EXPECT_TRUE(waitFor([&] { return quellmar.log().find("A tray host appeared") != std::string::npos; }, 10s))
        << quellmar.log();
    EXPECT_TRUE(waitFor([&] { return dockedInto(quellmar.pid(), tray->pid()); }, 10s));
  }
  // With the tray there at launch: no word about it, and the icon docks.
  LaunchedQuellmar quellmar({}, environment);
  EXPECT_TRUE(waitFor([&] { return dockedInto(quellmar.pid(), tray->pid()); }, 20s)) << quellmar.log();
  EXPECT_EQ(quellmar.log().find("No tray host at launch"), std::string::npos);
}

TEST_F(ApplicationProcessTest, ReportsUnreadableSettingsOnceAtLaunchAndKeepsTheFile) {
  fs::create_directories(config.path() / "quellmar");
  std::ofstream(config.path() / "quellmar" / "settings.json") << "{ not json";
  LaunchedQuellmar quellmar({}, {{"XDG_CONFIG_HOME", config.path().string()}});
  // No tray host here: the message shows in a box of its own.
  std::vector<std::string> boxes;
  // The condition stores the windows it finds and holds as soon as there is one.
  EXPECT_TRUE(waitFor([&] { return !(boxes = testing::windowsOf(quellmar.pid(), "^Quellmar$")).empty(); }, 20s))
      << quellmar.log();
  quellmar.signal(SIGTERM);
  EXPECT_EQ(quellmar.exitStatus(10s), 0);
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(config.path() / "quellmar"))
    if (entry.path().filename().string().starts_with("settings.json.unreadable-")) kept.push_back(entry.path());
  // This has to be an assertion that stops the test, because kept[0] is read right after it. It
  // also proves that the one launch set aside a single copy.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(platform::readFileContents(kept[0]), "{ not json");
  const std::string report =
      "Quellmar could not read its settings and started with the defaults. The old file is kept at " +
      kept[0].string() + ".";
  const std::string log = quellmar.log();
  EXPECT_NE(log.find(report), std::string::npos) << log;
  EXPECT_EQ(log.find(report), log.rfind(report));
}

}  // namespace
}  // namespace quellmar
