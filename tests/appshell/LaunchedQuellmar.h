#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace quellmar::testing {

// Environment changes for a launch: a value sets the variable, none removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// The quellmar executable (or `program`), started with `arguments` as a user
// starts it; what it writes to standard error goes to a file. It is sent
// SIGTERM and reaped when the object goes.
class LaunchedQuellmar {
 public:
  explicit LaunchedQuellmar(std::vector<std::string> arguments = {}, const EnvironmentChanges& changes = {},
                            std::string program = QUELLMAR_EXECUTABLE);
  ~LaunchedQuellmar();
  LaunchedQuellmar(const LaunchedQuellmar&) = delete;
  LaunchedQuellmar& operator=(const LaunchedQuellmar&) = delete;

  pid_t pid() const { return pid_; }
  bool isRunning();
  std::string log() const;
  // Its exit status once it ended within `limit`; none when a signal ended
  // it, or when it still runs (it is then killed).
  std::optional<int> exitStatus(std::chrono::milliseconds limit);
  void signal(int number) const;

 private:
  TemporaryFolder output_;
  pid_t pid_ = -1;
  std::optional<int> status_;  // the raw wait status once reaped
};

// Runs a program to its end; its exit status, or none.
std::optional<int> runToEnd(std::vector<std::string> arguments);

// Waits up to `limit` for `done`.
template <class Done>
bool waitFor(Done done, std::chrono::milliseconds limit);

// The visible X windows of process `pid` whose name matches `pattern` (an extended
// regular expression, any case), by xdotool, on `display` (empty: DISPLAY).
std::vector<std::string> windowsOf(pid_t pid, const std::string& pattern, const std::string& display = {});

// The process that owns the application's name on the session bus; none.
std::optional<pid_t> nameOwner();

// Switches the session's accessibility on, as a test before may have
// switched it off.
void switchAccessibilityOn();

}  // namespace quellmar::testing

#include <thread>

template <class Done>
bool quellmar::testing::waitFor(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}
