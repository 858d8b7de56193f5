#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"

namespace quellmar {

// Every request to quit (the menu's quit, SIGTERM and SIGINT, the session
// manager) ends here. It cancels a running correction and gives it, and a
// paste that has the user's clipboard out, up to 1 s in all, looking every
// 20 ms; then it hands the clipboard over (to a clipboard manager, so that
// what we hold outlives us) and ends the event loop. A second request
// changes nothing. Main thread only.
class QuitSequence {
 public:
  // The correction under way, as the correction engine tells it.
  struct RunningCorrection {
    std::function<bool()> isRunning;
    std::function<void()> cancel;
  };

  struct Services {
    asio::any_io_executor mainExecutor;
    platform::Clock& clock;
    // Ends the event loop, so that the process leaves through the
    // toolkit's teardown.
    std::function<void()> terminate;
    // Whether a paste has the user's clipboard out now.
    std::function<bool()> clipboardIsOut;
  };

  explicit QuitSequence(Services services) : services_(std::move(services)) {}

  // None until the app model exists: then nothing runs.
  void setRunningCorrection(RunningCorrection correction) { correction_ = std::move(correction); }
  // What keeps our clipboard contents once we are gone; none until the
  // desktop exists.
  void setClipboardHandOver(std::function<asio::awaitable<bool>()> handOver) { handOver_ = std::move(handOver); }

  void requestQuit();
  bool isQuitting() const { return quitting_; }

 private:
  bool correcting() const { return correction_.isRunning && correction_.isRunning(); }
  static asio::awaitable<void> windDownThenTerminate(QuitSequence* self);

  Services services_;
  RunningCorrection correction_;
  std::function<asio::awaitable<bool>()> handOver_;
  bool quitting_ = false;
  std::optional<platform::Task<void>> wait_;
};

}  // namespace quellmar
