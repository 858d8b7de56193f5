#pragma once

#include <chrono>

namespace quellmar::platform {

// The monotonic clock that keeps counting while the machine sleeps
// (CLOCK_BOOTTIME), so a deadline set before a suspend has passed after it.
struct ContinuousClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ContinuousClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept;
};

}  // namespace quellmar::platform
