#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace quellmar::platform {

// SIGTERM and SIGINT as events of the Qt event loop, read from a signalfd:
// their default action, which would end the process in the middle of a
// write, never runs.
class TerminationSignals {
 public:
  // Blocks both signals in the calling thread and in every thread it starts
  // from now on, and stops ignoring them. Call first in main, before any
  // thread exists.
  static void block();

  // Calls `onSignal` with the signal's number on the calling thread's Qt
  // event loop for every one that arrives. Needs block() first.
  static std::expected<std::unique_ptr<TerminationSignals>, std::string> create(std::function<void(int)> onSignal);

  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  TerminationSignals(int descriptor, std::function<void(int)> onSignal);

  int descriptor_;
  std::function<void(int)> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quellmar::platform
