#pragma once

#include <functional>

#include "desktop/CarbonHotKey.h"

namespace quellmar {

// The owner of the cancel key (hot key 2), registered only while a
// correction runs. Main thread only.
class EscapeMonitor {
 public:
  explicit EscapeMonitor(platform::GlobalHotKeys& hotKeys) : hotKey(2, hotKeys) {}

  // Logs "Cancel key pressed", then runs `onPress`, if any.
  void handlePress();

  std::function<void()> onPress;
  CarbonHotKey hotKey;
};

}  // namespace quellmar
