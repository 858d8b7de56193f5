#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/input/HotKeyHandlerChain.h"
#include "platform/input/linux/XInputConnection.h"
#include "platform/input/linux/XkbKeyboardMap.h"

namespace quellmar::platform {

// Hot keys as passive key grabs on the root window, one for each
// combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock), so a
// shortcut works whichever lock is on. A combination that the window manager
// or another client holds reads as taken.
class X11HotKeys final : public HotKeyHandlerChain {
 public:
  X11HotKeys(XInputConnection& connection, XkbKeyboardMap& keyboard);
  ~X11HotKeys() override;

  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

 private:
  struct Grab {
    xcb_keycode_t keycode = 0;
    std::uint16_t mask = 0;
    friend bool operator==(const Grab&, const Grab&) = default;
  };
  struct Registration {
    HotKeyRef ref;
    std::uint32_t virtualKeyCode;
    std::uint32_t modifiers;
    HotKeyId id;
    // None while the current keymap refuses it.
    std::optional<Grab> grab;
    // Pressed and not yet released: a repeat of the press is no new press.
    bool isDown = false;
  };

  std::expected<Grab, HotKeyStatus> grab(std::uint32_t virtualKeyCode, std::uint32_t modifiers);
  void ungrab(const Grab& grab);
  std::vector<std::uint16_t> lockVariants() const;
  void regrabAll();
  void handle(const xcb_generic_event_t& event);

  XInputConnection& connection_;
  XkbKeyboardMap& keyboard_;
  Subscription keymapWatch_;
  std::vector<Registration> registrations_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
