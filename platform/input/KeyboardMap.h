#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/observation/Subscription.h"

namespace quellmar::platform {

// The display server's own number for a physical key (an X or XKB keycode:
// the kernel's key code plus 8).
using NativeKeycode = std::uint32_t;

// The current keyboard layout, seen through the stored virtual key codes.
// Main thread only.
class KeyboardMap {
 public:
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;
  virtual ~KeyboardMap() = default;

  // The virtual key code at the position of a key the server reports; none
  // for a key that has no virtual key code.
  virtual std::optional<std::uint32_t> virtualKeyCode(NativeKeycode keycode) const = 0;
  // The server's keycode at the position of a virtual key code; none when
  // this keyboard has no such key.
  virtual std::optional<NativeKeycode> nativeKeycode(std::uint32_t virtualKeyCode) const = 0;

  // What the key types in the active group with no modifier held (a dead key
  // as its spacing character), in UTF-8; empty when the keyboard has no such
  // key or the key types nothing.
  virtual std::string keyText(std::uint32_t virtualKeyCode) const = 0;
  // The name of the key symbol the key gives in the active group with no
  // modifier ("space", "a", "F5"), as desktops write keys in their shortcut
  // settings; empty when the keyboard has no such key.
  virtual std::string keySymbolName(std::uint32_t virtualKeyCode) const = 0;

  // Tells `observer` after every change of the keymap or of the active group.
  virtual Subscription observeLayoutChanges(std::function<void()> observer) const = 0;

 protected:
  KeyboardMap() = default;
};

}  // namespace quellmar::platform
