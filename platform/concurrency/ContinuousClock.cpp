/*
 * Reads the time since boot, suspends included, as integer nanoseconds.
 */
#include "platform/concurrency/ContinuousClock.h"

#include <time.h>

namespace quellmar::platform {

ContinuousClock::time_point ContinuousClock::now() noexcept {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // For example, 2 s and 5 ns give 2000000005.
  return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace quellmar::platform
