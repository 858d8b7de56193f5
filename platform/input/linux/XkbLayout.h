#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/input/linux/XkbHandles.h"

namespace quellmar::platform {

// A keymap and the state of its modifiers and group, as xkbcommon holds
// them, seen through the stored virtual key codes. Whoever owns it keeps
// both current from the display server.
class XkbLayout {
 public:
  // How a key takes part in modifier state.
  enum class KeyRole {
    // Types, moves or does something: counted as a key press.
    ordinary,
    // Shift, Control, Alt or Meta, Super: a flag of its own.
    shift,
    control,
    option,
    command,
    // A lock, AltGr, Hyper or another modifier: no flag.
    otherModifier,
  };

  XkbLayout(XkbKeymapPtr keymap, XkbStatePtr state) : keymap_(std::move(keymap)), state_(std::move(state)) {}

  xkb_keymap* keymap() const { return keymap_.get(); }
  xkb_state* state() const { return state_.get(); }

  // The keycode at the position of a virtual key code; none when the keymap
  // has no such key.
  std::optional<xkb_keycode_t> keycodeOf(std::uint32_t virtualKeyCode) const;
  std::optional<std::uint32_t> virtualKeyCode(xkb_keycode_t keycode) const;
  // What the key types in the active group with no modifier held (a dead
  // key as its spacing character), in UTF-8.
  std::string keyText(std::uint32_t virtualKeyCode) const;
  std::string keySymbolName(std::uint32_t virtualKeyCode) const;
  KeyRole role(xkb_keycode_t keycode) const;
  // A key up to `highest` typing `keysym` with no modifier: in the active
  // group first, else in any other.
  std::optional<xkb_keycode_t> keycodeTyping(xkb_keysym_t keysym, xkb_keycode_t highest = XKB_KEYCODE_MAX) const;
  xkb_keysym_t firstKeysym(xkb_keycode_t keycode, xkb_layout_index_t layout) const;
  xkb_layout_index_t activeLayout() const;

  // Takes the server's modifier and group state; true when the active group changed.
  bool updateState(xkb_mod_mask_t depressed, xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                   xkb_layout_index_t depressedGroup, xkb_layout_index_t latchedGroup,
                   xkb_layout_index_t lockedGroup);

 private:
  XkbKeymapPtr keymap_;
  XkbStatePtr state_;
};

}  // namespace quellmar::platform
