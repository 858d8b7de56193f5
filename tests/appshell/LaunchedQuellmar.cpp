/*
 * Starts programs for the tests with a changed environment, follows them through their standard
 * error and reaps them, and asks the desktop about their windows and bus name. The constructor
 * spawns the process and sends its errors to a file that log() rereads on each call. isRunning()
 * is where an ended process is normally reaped and its wait status stored; exitStatus() polls it
 * and kills the process when the limit passes. The free functions run command-line tools and read
 * their exit status or output.
 */
#include "LaunchedQuellmar.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/bundle/BuildInfo.h"
#include "platform/util/FileContents.h"
#include "support/CommandOutput.h"

extern char** environ;

namespace quellmar::testing {

LaunchedQuellmar::LaunchedQuellmar(std::vector<std::string> arguments, const EnvironmentChanges& changes,
                                   std::string program) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    // A variable named in `changes` is left out here whatever its new value, then added back below
    // only if it has one. With DISPLAY mapped to none, "DISPLAY=:1" is dropped and nothing
    // replaces it.
    const std::string variable = *entry;
    if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes)
    if (value) variables.push_back(name + "=" + *value);
  std::vector<char*> environment;
  // The pointers lead into the strings of `variables`, so that vector must not grow or go away
  // before the spawn call has returned.
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const std::string errors = (output_.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns an error number instead of setting errno. A pid of -1 marks a failed
  // start, which the destructor, isRunning() and signal() check before they touch a process.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environment.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

LaunchedQuellmar::~LaunchedQuellmar() {
  // Once the status is stored the process has been reaped and its id may belong to another one, so
  // nothing is sent to it.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  exitStatus(std::chrono::seconds(10));
}

bool LaunchedQuellmar::isRunning() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  // With WNOHANG, 0 means that the child has not ended. Any other result ends the polling, and as
  // a child can be reaped only once, its status is kept.
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  status_ = status;
  return false;
}

std::string LaunchedQuellmar::log() const {
  return platform::readFileContents(output_.path() / "stderr").value_or("");
}

std::optional<int> LaunchedQuellmar::exitStatus(std::chrono::milliseconds limit) {
  if (!waitFor([this] { return !isRunning(); }, limit)) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
    return std::nullopt;
  }
  // Still empty when the program never started: isRunning() is then false at once and the wait
  // above ends without a status.
  if (!status_) return std::nullopt;
  return WIFEXITED(*status_) ? std::optional(WEXITSTATUS(*status_)) : std::nullopt;
}

void LaunchedQuellmar::signal(int number) const {
  if (pid_ > 0) kill(pid_, number);
}

// Unlike the constructor, this looks the program up in PATH, passes on the environment unchanged
// and waits without a time limit.
std::optional<int> runToEnd(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

std::vector<std::string> windowsOf(pid_t pid, const std::string& pattern, const std::string& display) {
  const std::string on = display.empty() ? "" : "DISPLAY=" + display + " ";
  // The pattern stands between single quotes in a shell command, so it must not contain one
  // itself.
  std::istringstream lines(commandOutput(on + "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '" + pattern +
                                         "' 2>/dev/null"));
  std::vector<std::string> windows;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) windows.push_back(line);
  return windows;
}

std::optional<pid_t> nameOwner() {
  const std::string reply = commandOutput(
      std::string("dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                  "org.freedesktop.DBus.GetConnectionUnixProcessID string:") +
      platform::build_info::appID + " 2>/dev/null");
  // "uint32 <pid>"
  const auto number = reply.find_last_of(' ');
  if (!reply.starts_with("   uint32") && !reply.starts_with("uint32")) return std::nullopt;
  // The number follows the last space: "   uint32 4711" gives 4711. An empty reply has already
  // returned none above.
  return static_cast<pid_t>(std::stol(reply.substr(number + 1)));
}

void switchAccessibilityOn() {
  commandOutput(
      "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set "
      "string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1");
}

}  // namespace quellmar::testing
