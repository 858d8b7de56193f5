#pragma once

#include <signal.h>

namespace quellmar::testing {

// Blocks SIGTERM and SIGINT in the calling thread while it lives, as the
// application's main thread does, so that a program started without
// resetting the signal mask inherits them blocked.
class BlockedTerminationSignals {
 public:
  BlockedTerminationSignals() {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    pthread_sigmask(SIG_BLOCK, &termination, &previous_);
  }
  ~BlockedTerminationSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedTerminationSignals(const BlockedTerminationSignals&) = delete;
  BlockedTerminationSignals& operator=(const BlockedTerminationSignals&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace quellmar::testing
