#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/input/GlobalHotKeys.h"

namespace quellmar {

// One global hot key and its handler in the desktop's hot-key chain; on
// Linux the key is an X11 passive grab on the root window (GlobalHotKeys).
// Main thread only.
class CarbonHotKey {
 public:
  static constexpr std::uint32_t signature = 0x53504245;

  CarbonHotKey(std::uint32_t identifier, platform::GlobalHotKeys& hotKeys);
  ~CarbonHotKey();
  CarbonHotKey(const CarbonHotKey&) = delete;
  CarbonHotKey& operator=(const CarbonHotKey&) = delete;

  // True when the key is registered after the call. Already registered: true
  // at once, keeping the registered combination and callback.
  bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> onFire);
  // Harmless when nothing is registered; always drops the callback.
  void unregister();

  // The chain's entry point: a press for `self`, which may be gone.
  static platform::HotKeyStatus handlerCallback(const platform::HotKeyId& id, CarbonHotKey* self);
  // Runs the callback for a press of this hot key's identifier (status 0,
  // with or without a callback); any other press passes on.
  platform::HotKeyStatus dispatch(const platform::HotKeyId& id);

  std::uint32_t identifier() const { return identifier_; }
  bool isRegistered() const { return hotKeyRef_.has_value(); }

 private:
  const std::uint32_t identifier_;
  platform::GlobalHotKeys& hotKeys_;
  std::optional<platform::HotKeyRef> hotKeyRef_;
  std::optional<platform::HotKeyHandlerRef> handlerRef_;
  std::function<void()> onFire_;
};

}  // namespace quellmar
