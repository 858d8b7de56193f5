#include "app/QuitSequence.h"

#include <utility>

#include "platform/concurrency/Cancelled.h"
#include "platform/log/Logger.h"

namespace quellmar {

namespace {

using namespace std::chrono_literals;

constexpr auto quitPatience = 1s;
constexpr auto quitCheckInterval = 20ms;

}  // namespace

void QuitSequence::requestQuit() {
  if (std::exchange(quitting_, true)) return;
  const bool correcting = this->correcting();
  if (!correcting && !services_.clipboardIsOut()) {
    services_.terminate();
    return;
  }
  if (correcting) {
    platform::Logger::app().info("Quitting while a correction is running, giving it up first");
    correction_.cancel();
  }
  wait_ = platform::spawn(services_.mainExecutor, waitThenTerminate(this));
}

// The sequence lives until the process ends, as the application's delegate does.
asio::awaitable<void> QuitSequence::waitThenTerminate(QuitSequence* self) {
  platform::Clock& clock = self->services_.clock;
  const auto deadline = clock.now() + quitPatience;
  while ((self->correcting() && clock.now() < deadline) || self->services_.clipboardIsOut()) {
    try {
      co_await clock.sleepFor(quitCheckInterval);
    } catch (const platform::Cancelled&) {
      // Nothing cancels the wait on purpose; an interrupted sleep is ignored.
    }
  }
  self->services_.terminate();
}

}  // namespace quellmar
