#pragma once

// The session's clipboard as other Wayland clients hold and read it:
// wl-copy and wl-paste, through the compositor's data control.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/CommandOutput.h"

extern char** environ;

namespace quellmar::testing {

// What the clipboard gives as `type`, byte for byte; empty when nothing
// answers within 5 s.
inline std::string wlPaste(const std::string& type) {
  return commandOutput("timeout 5 wl-paste --no-newline --type '" + type + "'");
}

// wl-copy holding the clipboard with `data` as `type` (a text type also as
// the plain text types), until another client takes it or the test ends.
class WlCopyOwner {
 public:
  WlCopyOwner(const std::string& type, const std::string& data) {
    using namespace std::chrono_literals;
    char pattern[] = "/tmp/quellmar-wlclip-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    [[maybe_unused]] const auto written = ::write(fd, data.data(), data.size());
    ::close(fd);
    const char* argv[] = {"wl-copy", "--foreground", "--type", type.c_str(), nullptr};
    posix_spawn_file_actions_t input;
    posix_spawn_file_actions_init(&input);
    posix_spawn_file_actions_addopen(&input, STDIN_FILENO, path_.c_str(), O_RDONLY, 0);
    posix_spawnp(&pid_, "wl-copy", &input, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&input);
    for (int tries = 0; tries < 100 && wlPaste(type) != data; ++tries) std::this_thread::sleep_for(20ms);
  }
  ~WlCopyOwner() {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::remove(path_.c_str());
  }
  WlCopyOwner(const WlCopyOwner&) = delete;
  WlCopyOwner& operator=(const WlCopyOwner&) = delete;

  void stop() { ::kill(pid_, SIGSTOP); }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace quellmar::testing
