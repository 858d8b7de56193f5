#pragma once

#include "platform/concurrency/ContinuousClock.h"

#include <asio/awaitable.hpp>

#include <chrono>

namespace quellmar::platform {

// The time source of deadlines and sleeps. The application uses SystemClock;
// tests use a clock they advance by hand, so long waits cost nothing.
// A clock outlives every task that sleeps on it.
class Clock {
 public:
  using Instant = ContinuousClock::time_point;
  using Duration = ContinuousClock::duration;

  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  virtual Instant now() const = 0;

  // Suspends the calling coroutine until `deadline`. Throws Cancelled when its
  // task is cancelled before or during the sleep.
  asio::awaitable<void> sleepUntil(Instant deadline);
  asio::awaitable<void> sleepFor(Duration duration);

 protected:
  // Waits until `deadline`; a wait cut short by cancellation throws Cancelled.
  virtual asio::awaitable<void> waitUntil(Instant deadline) = 0;
};

}  // namespace quellmar::platform
