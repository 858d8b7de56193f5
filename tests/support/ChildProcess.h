#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace quellmar {

// Runs `body` in a forked child process and gives its exit status; -1 when
// the child did not exit by itself (a signal, such as an alarm, ended it).
template <class Body>
int inChildProcess(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quellmar
