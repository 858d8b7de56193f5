#include "app/QuitSequence.h"

#include <utility>

#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar {

namespace {

using namespace std::chrono_literals;

constexpr auto quitPatience = 1s;
constexpr auto quitCheckInterval = 20ms;

}  // namespace

void QuitSequence::requestQuit() {
  platform::assertMainThread();
  if (std::exchange(quitting_, true)) return;
  if (correcting()) {
    platform::Logger::app().info("Quitting while a correction is running, giving it up first");
    correction_.cancel();
  }
  wait_ = platform::spawn(services_.mainExecutor, windDownThenTerminate(this));
}

// The sequence lives until the process ends, as the application's delegate does.
asio::awaitable<void> QuitSequence::windDownThenTerminate(QuitSequence* self) {
  platform::Clock& clock = self->services_.clock;
  const auto deadline = clock.now() + quitPatience;
  // A cancelled run stops between two edits; a paste puts the user's
  // clipboard back well within the second.
  while ((self->correcting() || self->services_.clipboardIsOut()) && clock.now() < deadline) {
    try {
      co_await clock.sleepFor(quitCheckInterval);
    } catch (const platform::Cancelled&) {
      // Nothing cancels the wait on purpose; an interrupted sleep is ignored.
    }
  }
  if (self->handOver_) (void)co_await self->handOver_();
  self->services_.terminate();
}

}  // namespace quellmar
