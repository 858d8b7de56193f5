// The quellmar executable itself, started as a user starts it, inside the
// test's private desktop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ended {
  std::optional<int> exitStatus;  // none: killed by a signal, or still running at the deadline
  std::string standardError;
};

// Runs the executable with the environment changed by `changes` (none
// removes a variable), sends `signal` after `delay` when given, and waits
// at most 10 s for it to end.
Ended runQuellmar(const std::map<std::string, std::optional<std::string>>& changes, std::optional<int> signal,
                  std::chrono::milliseconds delay = 0ms) {
  TemporaryFolder output;
  const fs::path errors = output.path() / "stderr";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes)
    if (value) variables.push_back(name + "=" + *value);
  std::vector<char*> environment;
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = QUELLMAR_EXECUTABLE;
  char* arguments[] = {program.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  if (signal) {
    std::this_thread::sleep_for(delay);
    kill(child, *signal);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return {std::nullopt, "still running after 10 s"};
    }
    std::this_thread::sleep_for(5ms);
  }
  return {WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt,
          platform::readFileContents(errors).value_or("")};
}

class ApplicationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
  }
  TemporaryFolder config;
};

TEST_F(ApplicationProcessTest, QuitsOnTerminationSignalsWithStatusZero) {
  // Started with SIGINT ignored, as a shell starts a background job.
  const auto previous = signal(SIGINT, SIG_IGN);
  for (const int signal : {SIGTERM, SIGINT}) {
    const Ended ended = runQuellmar({{"XDG_CONFIG_HOME", config.path().string()}}, signal, 300ms);
    EXPECT_EQ(ended.exitStatus, 0) << strsignal(signal) << ": " << ended.standardError;
  }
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
  for (const auto& test : cases) {
    TemporaryFolder folder;
    if (test.settings) {
      fs::create_directories(folder.path() / "quellmar");
      std::ofstream(folder.path() / "quellmar" / "settings.json") << test.settings;
    }
    const Ended ended = runQuellmar({{"XDG_CONFIG_HOME", folder.path().string()}}, SIGTERM, 2s);
    EXPECT_EQ(ended.exitStatus, 0) << test.what << ": " << ended.standardError;
    EXPECT_EQ(ended.standardError.find("Opening setup at launch") != std::string::npos, test.opens)
        << test.what << ": " << ended.standardError;
  }
}

TEST_F(ApplicationProcessTest, RefusesToStartWithoutADisplay) {
  const Ended ended = runQuellmar({{"DISPLAY", std::nullopt}}, std::nullopt);
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_EQ(ended.standardError, "Quellmar needs an X11 display (DISPLAY is not set).\n");
}

TEST_F(ApplicationProcessTest, ReportsUnreadableSettingsOnceAtLaunchAndKeepsTheFile) {
  fs::create_directories(config.path() / "quellmar");
  std::ofstream(config.path() / "quellmar" / "settings.json") << "{ not json";
  const Ended ended = runQuellmar({{"XDG_CONFIG_HOME", config.path().string()}}, SIGTERM, 300ms);
  EXPECT_EQ(ended.exitStatus, 0);
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(config.path() / "quellmar"))
    if (entry.path().filename().string().starts_with("settings.json.unreadable-")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(platform::readFileContents(kept[0]), "{ not json");
  const std::string report =
      "Quellmar could not read its settings and started with the defaults. The old file is kept at " +
      kept[0].string() + ".";
  EXPECT_NE(ended.standardError.find(report), std::string::npos) << ended.standardError;
  EXPECT_EQ(ended.standardError.find(report), ended.standardError.rfind(report));
}

}  // namespace
}  // namespace quellmar
