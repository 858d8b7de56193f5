#pragma once

#include <chrono>
#include <cstdint>

namespace quellmar::platform {

// A display server's event timestamp: milliseconds that wrap at 2^32
// (about every 49.7 days). Only differences mean anything, taken modulo
// 2^32, so two events at most 24.8 days apart compare correctly across a wrap.
struct EventTime {
  std::uint32_t milliseconds = 0;

  friend bool operator==(EventTime, EventTime) = default;
};

// How long after `earlier` `later` happened (negative when it happened before).
constexpr std::chrono::milliseconds elapsed(EventTime earlier, EventTime later) {
  return std::chrono::milliseconds(static_cast<std::int32_t>(later.milliseconds - earlier.milliseconds));
}

}  // namespace quellmar::platform
