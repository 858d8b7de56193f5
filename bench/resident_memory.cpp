// The executable's memory while it waits: 10 s after its launch, and 10 s
// after one English correction of a GTK field. Run it inside
//   tests/support/desktop-session -- build/dev/bench/bench_resident_memory
// The counters are the resident set (VmRSS) and the proportional set (Pss,
// shared pages divided among their users) in megabytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "FieldHost.h"
#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// A field of "/proc/<pid>/<file>" in kB, as megabytes; 0 when missing.
double megabytesOf(pid_t process, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(process) + "/" + file);
  // The colon keeps a longer name with the same start from matching: "Pss" does not pick up
  // "Pss_Anon:". std::stod skips the padding and stops at the unit, so "VmRSS:   51200 kB" gives
  // 50. A file that cannot be opened has no lines and ends at the 0 below.
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024;
  return 0;
}

template <class Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  // Asked once more after the deadline, so a condition that came true during the last sleep still
  // counts.
  return done();
}

bool xdotool(std::vector<std::string> arguments) {
  // The insertion has to come before the pointers are collected, since it moves the strings that
  // argv points into.
  arguments.insert(arguments.begin(), "xdotool");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  // True only for a normal exit with status 0; a death by signal counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void IdleAfterLaunchAndAfterACorrection(benchmark::State& state) {
  if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) {
    state.SkipWithError("run it inside tests/support/desktop-session");
    return;
  }
  for (auto _ : state) {
    auto host = testing::FieldHost::start({});
    if (!host) {
      state.SkipWithError(host.error().c_str());
      return;
    }
    // A user who has finished the setup: otherwise the setup window opens
    // at launch and takes the keyboard from the field.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty value is refused too, since the path built from it would be relative to the working
    // directory.
    if (!config || !*config) {
      state.SkipWithError("the session sets no XDG_CONFIG_HOME");
      return;
    }
    std::filesystem::create_directories(std::filesystem::path(config) / "quellmar");
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the program starts. Settings already in that file are replaced.
    std::ofstream(std::filesystem::path(config) / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
    TemporaryFolder folder;
    const auto log = folder.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 of the child goes to the log file, which is how the benchmark learns of its
    // progress.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = QUELLMAR_EXECUTABLE;
    char* arguments[] = {program.data(), nullptr};
    pid_t quellmar = 0;
    const bool started = posix_spawn(&quellmar, program.c_str(), &actions, nullptr, arguments, environ) == 0;
    // Needed only for the spawn, and released before the check so that both outcomes free it.
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
      state.SkipWithError("could not start quellmar");
      return;
    }
    const auto logged = [&](const std::string& line) {
      // Reads the whole log anew at each poll. A file that cannot be read counts as empty, so the
      // wait goes on.
      return platform::readFileContents(log).value_or("").find(line) != std::string::npos;
    };
    const bool armed = waitFor([&] { return logged("Triggers armed: 3"); }, 20s);
    // The ten seconds begin when the triggers are armed, or after the 20 s limit. The launch
    // figures are recorded in both cases.
    std::this_thread::sleep_for(10s);
    state.counters["launched_rss_mb"] = megabytesOf(quellmar, "status", "VmRSS");
    state.counters["launched_pss_mb"] = megabytesOf(quellmar, "smaps_rollup", "Pss");

    // Each step runs only if the one before succeeded: the text has to be in the field before the
    // shortcut is pressed, and the log line is awaited only after that.
    const bool corrected = armed && xdotool({"type", "--delay", "1", "see you tomorow at teh office"}) &&
                           xdotool({"key", "ctrl+alt+super+space"}) &&
                           waitFor([&] { return logged("Corrected "); }, 20s);
    std::this_thread::sleep_for(10s);
    state.counters["corrected_rss_mb"] = megabytesOf(quellmar, "status", "VmRSS");
    state.counters["corrected_pss_mb"] = megabytesOf(quellmar, "smaps_rollup", "Pss");
    // Stopped and reaped before the result is checked, so a failed correction leaves no process
    // behind.
    kill(quellmar, SIGTERM);
    waitpid(quellmar, nullptr, 0);
    if (!corrected) {
      state.SkipWithError("the correction did not happen");
      return;
    }
  }
}
// One iteration already sleeps 20 s, and a further one would overwrite the counters.
BENCHMARK(IdleAfterLaunchAndAfterACorrection)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quellmar
