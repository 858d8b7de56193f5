/*
 * Runs a helper program and holds up the constructor until the child has reported on its standard
 * output, so a test can use the helper right away once isReady() has confirmed the start.
 */
#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace quellmar::testing {

// A helper program without a window (a clipboard owner or manager), started
// with `argv` and waited for until it prints "ready"; killed with the object.
class ReadyProcess {
 public:
  explicit ReadyProcess(const std::vector<std::string>& argv) {
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    // No PATH search here, so argv[0] must be a path.
    if (posix_spawn(&pid_, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string heard(5, '\0');
    // The parent's write end is already closed, so a child that ends silently gives end of file
    // instead of an endless wait.
    ready_ = pid_ > 0 && ::read(pipe[0], heard.data(), heard.size()) == 5 && heard == "ready";
    ::close(pipe[0]);
  }
  ~ReadyProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Reaps the child, so no zombie stays behind.
    waitpid(pid_, nullptr, 0);
  }
  ReadyProcess(const ReadyProcess&) = delete;
  ReadyProcess& operator=(const ReadyProcess&) = delete;

  bool isReady() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace quellmar::testing
