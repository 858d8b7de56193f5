#pragma once

#include "platform/concurrency/Clock.h"

namespace quellmar::platform {

// The continuous clock, with sleeps on asio timers of the sleeper's executor.
class SystemClock final : public Clock {
 public:
  Instant now() const override;

 protected:
  asio::awaitable<void> waitUntil(Instant deadline) override;
};

}  // namespace quellmar::platform
