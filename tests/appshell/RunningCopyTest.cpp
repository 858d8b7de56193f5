// One running copy per session: later starts, their verbs and the desktop
// entry's actions reach it over the session bus.
#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "LaunchedQuellmar.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/util/FileContents.h"
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LaunchedQuellmar;
using testing::nameOwner;
using testing::waitFor;

// The settings window, whatever its tab.
constexpr const char* settingsWindow = "Settings|General";

// Holds the application's name on the session bus as another program
// would, on a thread of its own, until it leaves (as a dead holder's name
// goes).
class NameHolder {
 public:
  // How the holder treats a call to the org.freedesktop.Application interface: unknownAction sends
  // back an InvalidArgs error, never takes the call and leaves the caller waiting. Both count it
  // in requests_.
  enum class Answer { unknownAction, never };

  explicit NameHolder(Answer answer) : answer_(answer) {
    // Without a bus no thread is started and held_ stays false, so a test has to check held()
    // before it relies on the holder.
    if (sd_bus_open_user(&bus_) < 0) return;
    // Installed before the name is requested, so that no call sent to the name can arrive ahead of
    // the filter.
    sd_bus_add_filter(bus_, nullptr, &NameHolder::onMessage, this);
    // With flags 0 the request neither queues for the name nor takes it over: if another
    // connection owns it, the call fails and held_ is false.
    held_ = sd_bus_request_name(bus_, platform::build_info::appID, 0) >= 0;
    thread_ = std::thread([this] {
      while (!leaving_) {
        // Handles messages until none is left (0) or the connection fails (below 0).
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        // Waits at most 20,000 µs, so an idle thread looks at leaving_ again after about 20 ms and
        // leave() can join it soon.
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~NameHolder() { leave(); }
  bool held() const { return held_; }
  int requests() const { return requests_; }
  void leave() {
    // The first call does the work and later ones return here, which lets a test leave early and
    // the destructor call this again.
    if (leaving_.exchange(true)) return;
    // Joined before the bus is closed, as the loop uses the same connection. The thread is not
    // joinable if the constructor returned early.
    if (thread_.joinable()) thread_.join();
    // Nothing releases the name explicitly: the bus drops it when the connection closes, as it
    // does for a process that died.
    sd_bus_flush_close_unref(bus_);
  }

 private:
  static int onMessage(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& holder = *static_cast<NameHolder*>(self);
    // The null member matches every method of the interface. Returning 0 passes other messages on
    // to sd-bus's own handling.
    if (!sd_bus_message_is_method_call(message, "org.freedesktop.Application", nullptr)) return 0;
    ++holder.requests_;
    if (holder.answer_ == Answer::unknownAction)
      sd_bus_reply_method_errorf(message, "org.freedesktop.DBus.Error.InvalidArgs", "No such action.");
    // A nonzero result ends the handling of this message. With Answer::never that keeps sd-bus
    // from sending an error of its own, which would end the caller's wait.
    return 1;
  }

  Answer answer_;
  // Used by the constructor, then by the thread, and by leave() after the join, so two threads
  // never use it at once.
  sd_bus* bus_ = nullptr;
  bool held_ = false;
  std::atomic<int> requests_ = 0;
  std::atomic<bool> leaving_ = false;
  // Declared last: the thread's loop reads members above, which have to be initialised before it
  // starts.
  std::thread thread_;
};

// Gives each test a configuration folder of its own, which the copies started with environment()
// share, so a later start sees the same settings as the running copy.
class RunningCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
    // Accessibility on and the setup finished: no window opens by itself.
    testing::switchAccessibilityOn();
    fs::create_directories(config.path() / "quellmar");
    std::ofstream(config.path() / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
  }
  testing::EnvironmentChanges environment() const { return {{"XDG_CONFIG_HOME", config.path().string()}}; }
  // Runs `quellmar <arguments>` to its end.
  std::pair<std::optional<int>, std::string> ask(std::vector<std::string> arguments) {
    LaunchedQuellmar later(std::move(arguments), environment());
    const auto status = later.exitStatus(30s);
    return {status, later.log()};
  }
  // Counts places where `line` occurs, not whole lines: "Triggers armed: 3" would also be found in
  // "Triggers armed: 30".
  static std::size_t count(const std::string& log, const std::string& line) {
    std::size_t found = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
    return found;
  }
  TemporaryFolder config;
};

TEST_F(RunningCopyTest, LaterStartsAskTheRunningCopyForItsMenuItems) {
  LaunchedQuellmar first({}, environment());
  ASSERT_TRUE(waitFor([&] { return nameOwner() == first.pid(); }, 10s));
  // Asked as soon as the first copy holds the name, while it is still
  // starting: answered once it is up.
  const auto [status, said] = ask({});
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(waitFor([&] { return !testing::windowsOf(first.pid(), settingsWindow).empty(); }, 20s)) << first.log();
  // Both triggers have to be armed before the pause below, as the later counts take this first
  // arming line for granted.
  ASSERT_TRUE(waitFor([&] { return first.log().find("Triggers armed: 3") != std::string::npos; }, 20s)) << first.log();

  EXPECT_EQ(ask({"--history"}).first, 0);
  EXPECT_TRUE(waitFor([&] { return !testing::windowsOf(first.pid(), "Correction History").empty(); }, 10s));
  EXPECT_EQ(ask({"--pause"}).first, 0);
  EXPECT_TRUE(waitFor([&] { return first.log().find("Triggers armed: 0") != std::string::npos; }, 10s)) << first.log();
  EXPECT_EQ(ask({"--pause"}).first, 0);  // already paused: stays so
  EXPECT_EQ(ask({"--resume"}).first, 0);
  // The log keeps its old lines, so a plain find would match the arming at the start. The count
  // goes from 1 to 2 when the resume arms the triggers again.
  EXPECT_TRUE(waitFor([&] { return count(first.log(), "Triggers armed: 3") == 2; }, 10s)) << first.log();
  // Counted after the resume has shown its effect: had the repeated --pause disarmed again, there
  // would be two such lines.
  EXPECT_EQ(count(first.log(), "Triggers armed: 0"), 1u);
  // Nothing has been corrected yet, and the status is still 0: it tells that the request got
  // through, not that something was undone.
  EXPECT_EQ(ask({"--undo"}).first, 0);
  EXPECT_EQ(ask({"--correct"}).first, 0);
  EXPECT_TRUE(waitFor([&] { return first.log().find("Correction asked for by a later start") != std::string::npos; }, 10s))
      << first.log();
  // Shows that none of the verbs ended the copy, so the exit below is the work of --quit.
  EXPECT_TRUE(first.isRunning());

  EXPECT_EQ(ask({"--quit"}).first, 0);
  EXPECT_EQ(first.exitStatus(10s), 0) << first.log();
}

// The status tells the cases apart: 1 for a verb that needs a running copy, 0 for --quit, whose
// aim is already met, and 2 for arguments that are not accepted. The last case shows that a second
// verb is refused even though it is valid alone.
TEST_F(RunningCopyTest, VerbsWithoutARunningCopy) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  } cases[] = {
      {{"--undo"}, 1, "Quellmar is not running.\n"},
      {{"--resume"}, 1, "Quellmar is not running.\n"},
      {{"--correct"}, 1, "Quellmar is not running.\n"},
      {{"--quit"}, 0, "Quellmar is not running.\n"},
      {{"--frobnicate"}, 2, "quellmar: --frobnicate is not an option here; \"quellmar --help\" lists them.\n"},
      {{"--settings", "--history"}, 2, "quellmar: --history is not an option here; \"quellmar --help\" lists them.\n"},
  };
  for (const auto& test : cases) {
    const auto [status, said] = ask(test.arguments);
    EXPECT_EQ(status, test.status) << test.arguments.front();
    // Compares the whole output, so a stray log line from the short-lived copy fails the test too.
    EXPECT_EQ(said, test.said);
  }
  // No session bus at all: nothing can be reached.
  LaunchedQuellmar withoutBus({"--settings"}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_EQ(withoutBus.exitStatus(10s), 1);
  EXPECT_EQ(withoutBus.log(), "No running Quellmar could be reached: this session has no D-Bus session bus.\n");

  const std::string help = testing::commandOutput(std::string(QUELLMAR_EXECUTABLE) + " --help");
  for (const char* option :
       {"--settings", "--history", "--setup", "--correct", "--undo", "--pause", "--resume", "--quit", "--help",
        "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option << " in " << help;
  // Answered on the spot, by a copy that needs no display.
  EXPECT_EQ(testing::commandOutput(std::string("env -u DISPLAY ") + QUELLMAR_EXECUTABLE + " --version; echo status=$?"),
            std::string(platform::build_info::displayName) + " " + platform::build_info::version + " (" +
                platform::build_info::build + ")\nstatus=0\n");
  // What works here, as the session tells it.
  EXPECT_NE(help.find("On this desktop (X11):\n  Fields are read and written through the accessibility bus.\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("  The double tap is heard through the X server.\n"), std::string::npos) << help;
}

TEST_F(RunningCopyTest, AHolderThatDoesNotKnowTheVerbOrGoesAway) {
  {
    // The inner scope gives the name back before `stuck` asks for it; otherwise that second
    // request would fail.
    NameHolder older(NameHolder::Answer::unknownAction);
    ASSERT_TRUE(older.held());
    const auto [status, said] = ask({"--history"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("The running Quellmar does not know --history"), std::string::npos) << said;
  }
  // A holder that never answers and then dies leaves the name to the new copy.
  NameHolder stuck(NameHolder::Answer::never);
  ASSERT_TRUE(stuck.held());
  LaunchedQuellmar quellmar({}, environment());
  // Leaving before the call has arrived would test a plain start with the name free. One counted
  // request means the new copy is waiting for an answer when the name goes.
  ASSERT_TRUE(waitFor([&] { return stuck.requests() == 1; }, 20s));
  stuck.leave();
  EXPECT_TRUE(waitFor([&] { return quellmar.log().find("Triggers armed: 3") != std::string::npos; }, 20s))
      << quellmar.log();
  EXPECT_TRUE(quellmar.isRunning());
}

TEST_F(RunningCopyTest, TheInstalledDesktopEntrysActionsReachTheRunningCopy) {
  TemporaryFolder prefix;
  // commandOutput returns text, so the shell appends the exit status to it, and 2>&1 keeps the
  // error messages for the failure report.
  const std::string install = testing::commandOutput(std::string("cmake --install ") + QUELLMAR_BUILD_FOLDER +
                                                     " --prefix " + prefix.path().string() + " 2>&1; echo status=$?");
  ASSERT_NE(install.find("status=0"), std::string::npos) << install;
  const fs::path entry = prefix.path() / "share/applications" / (std::string(platform::build_info::appID) + ".desktop");
  const fs::path icon =
      prefix.path() / "share/icons/hicolor/scalable/apps" / (std::string(platform::build_info::appID) + ".svg");
  for (const fs::path& installed : {prefix.path() / "bin/quellmar", entry, icon})
    EXPECT_TRUE(fs::exists(installed)) << installed;
  // The exact comparison also fails on a warning that leaves the status at 0.
  EXPECT_EQ(testing::commandOutput("desktop-file-validate " + entry.string() + " 2>&1; echo status=$?"), "status=0\n");

  LaunchedQuellmar running({}, environment(), (prefix.path() / "bin/quellmar").string());
  ASSERT_TRUE(waitFor([&] { return running.log().find("Triggers armed: 3") != std::string::npos; }, 20s))
      << running.log();
  // As the desktop's launchers start an action.
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  // Launching an action returns no result, so each launch is judged by what the running copy then
  // shows or logs.
  g_desktop_app_info_launch_action(info, "settings", nullptr);
  EXPECT_TRUE(waitFor([&] { return !testing::windowsOf(running.pid(), settingsWindow).empty(); }, 20s))
      << running.log();
  // Without a tray, the entry's actions are the way back from a pause.
  g_desktop_app_info_launch_action(info, "pause", nullptr);
  EXPECT_TRUE(waitFor([&] { return running.log().find("Triggers armed: 0") != std::string::npos; }, 20s))
      << running.log();
  EXPECT_NE(running.log().find("Paused without a tray icon"), std::string::npos) << "the way back is said";
  g_desktop_app_info_launch_action(info, "resume", nullptr);
  // One arming line comes from the start and the second from the resume.
  EXPECT_TRUE(waitFor([&] { return count(running.log(), "Triggers armed: 3") == 2; }, 20s)) << running.log();
  g_desktop_app_info_launch_action(info, "quit", nullptr);
  EXPECT_EQ(running.exitStatus(20s), 0) << running.log();
  g_object_unref(info);
}

}  // namespace
}  // namespace quellmar
