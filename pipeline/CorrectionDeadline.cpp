/*
 * Sets a run's expiry runLength after the clock's present instant and measures what remains of it.
 */
#include "pipeline/CorrectionDeadline.h"

#include <algorithm>

namespace quellmar {

CorrectionDeadline CorrectionDeadline::startingNow(const platform::Clock& clock) {
  return CorrectionDeadline(clock, clock.now() + runLength);
}

// Five seconds past the expiry this gives zero, not minus five; hasPassed() relies on that by
// testing for equality with zero.
platform::Clock::Duration CorrectionDeadline::timeLeft() const {
  return std::max(expiry_ - clock_->now(), platform::Clock::Duration::zero());
}

}  // namespace quellmar
