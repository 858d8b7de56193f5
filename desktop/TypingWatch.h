#pragma once

#include "platform/input/RawInputMonitor.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quellmar::desktop {

// Whether the user pressed a key (other than a modifier) since the watch
// began, told by the session's own key presses: a browser shows a key in
// its field's value only a moment after it went down, too late for a check
// right before a paste. The keys a write types itself are left out.
// Main thread only.
class TypingWatch {
 public:
  explicit TypingWatch(platform::RawInputMonitor& input);
  ~TypingWatch();
  TypingWatch(const TypingWatch&) = delete;
  TypingWatch& operator=(const TypingWatch&) = delete;

  // The write typed `count` keys of its own.
  void typedOwn(std::uint32_t count) { own_ += count; }
  // Keys that `count` counts are not the user's typing (the cancel key,
  // once the write no longer stops for it).
  void ignore(std::function<std::uint32_t()> count) { ignored_ = std::move(count); }
  bool userTyped() const;

 private:
  platform::RawInputMonitor& input_;
  // Keeps the session's raw key events coming while the watch lasts.
  std::optional<platform::RawMonitorRef> monitor_;
  std::uint32_t start_;
  std::uint32_t own_ = 0;
  std::function<std::uint32_t()> ignored_;
};

}  // namespace quellmar::desktop
