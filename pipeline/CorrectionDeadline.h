#pragma once

#include "platform/concurrency/Clock.h"

namespace quellmar {

// The instant after which a run starts no new chunk, on the continuous clock.
// It keeps the clock it was read from, so it is never compared with another.
class CorrectionDeadline {
 public:
  static constexpr platform::Clock::Duration runLength = std::chrono::seconds(20);

  CorrectionDeadline(const platform::Clock& clock, platform::Clock::Instant expiry) : clock_(&clock), expiry_(expiry) {}

  // The deadline of a run that starts now.
  static CorrectionDeadline startingNow(const platform::Clock& clock);

  platform::Clock::Instant expiry() const { return expiry_; }
  // The time until the expiry, zero once it is reached.
  platform::Clock::Duration timeLeft() const;
  bool hasPassed() const { return timeLeft() == platform::Clock::Duration::zero(); }

 private:
  const platform::Clock* clock_;
  platform::Clock::Instant expiry_;
};

}  // namespace quellmar
