#pragma once

#include <functional>
#include <optional>

#include "desktop/CarbonHotKey.h"
#include "desktop/Shortcut.h"

namespace quellmar {

// The owner of the correction shortcut (hot key 1). Main thread only.
class HotKeyMonitor {
 public:
  explicit HotKeyMonitor(platform::GlobalHotKeys& hotKeys) : hotKey(1, hotKeys) {}

  // Runs `onFire`, if any.
  void handleFire();

  std::function<void()> onFire;
  // The combination registered now; none when none is.
  std::optional<Shortcut> shortcut;
  CarbonHotKey hotKey;
};

}  // namespace quellmar
