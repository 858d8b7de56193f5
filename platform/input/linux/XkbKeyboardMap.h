#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>

#include "platform/input/KeyboardMap.h"
#include "platform/input/linux/XInputConnection.h"
#include "platform/input/linux/XkbLayout.h"
#include "platform/observation/Observable.h"

namespace quellmar::platform {

// The core keyboard's keymap as the server has it (xkbcommon-x11), kept
// current by XKB events, with the X modifier masks its keys carry.
class XkbKeyboardMap final : public KeyboardMap {
 public:
  // The real modifier masks of the keys named after them (0 when no key
  // carries the modifier).
  struct ModifierMasks {
    std::uint16_t alt = 0;
    std::uint16_t super = 0;
    std::uint16_t numLock = 0;
    std::uint16_t scrollLock = 0;
  };

  using KeyRole = XkbLayout::KeyRole;

  static std::unique_ptr<XkbKeyboardMap> create(XInputConnection& connection);

  std::optional<std::uint32_t> virtualKeyCode(NativeKeycode keycode) const override;
  std::optional<NativeKeycode> nativeKeycode(std::uint32_t virtualKeyCode) const override;
  std::string keyText(std::uint32_t virtualKeyCode) const override;
  std::string keySymbolName(std::uint32_t virtualKeyCode) const override;
  Subscription observeLayoutChanges(std::function<void()> observer) const override;

  std::optional<xcb_keycode_t> keycodeOf(std::uint32_t virtualKeyCode) const;
  // The X mask of Carbon modifier bits; none when a modifier has no key.
  std::optional<std::uint16_t> xMask(std::uint32_t carbonModifiers) const;
  const ModifierMasks& masks() const { return masks_; }
  KeyRole role(xcb_keycode_t keycode) const;
  // A key typing `keysym` with no modifier: in the active group first, else
  // in any other.
  std::optional<xcb_keycode_t> keycodeTyping(xkb_keysym_t keysym) const;
  // Told after a new keymap was read (not on a group switch), before the
  // layout observers.
  Subscription observeKeymapChanges(std::function<void()> observer) const;

 private:
  explicit XkbKeyboardMap(XInputConnection& connection);
  bool load();
  void readModifierMasks();
  void handle(const xcb_generic_event_t& event);

  XInputConnection& connection_;
  XkbContextPtr context_;
  std::optional<XkbLayout> layout_;
  ModifierMasks masks_;
  Observable<std::uint64_t> keymaps_{0};
  Observable<std::uint64_t> layouts_{0};
};

}  // namespace quellmar::platform
