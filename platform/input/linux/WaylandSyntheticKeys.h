#pragma once

#include "platform/input/SyntheticKeys.h"

#include <expected>
#include <memory>
#include <string>

namespace quellmar::platform {

// The Wayland protocol that types keys for a client.
enum class WaylandKeyDevice {
  // zwp_virtual_keyboard_v1 (wlroots): a keyboard of our own, with a keymap
  // we give it.
  virtualKeyboard,
  // org_kde_kwin_fake_input (KWin): keys typed on KWin's own keyboard.
  kdeFakeInput,
};

// Chords typed through the compositor on a Wayland connection of its own,
// found by keysym in the seat's keymap (the layout the user types with;
// the default layout when the seat shows none). A virtual keyboard carries
// a whole keymap, since toolkits ignore bindings on a minimal one, and its
// modifiers are its own: the user's held keys never join a chord. KWin's
// fake input types on the user's keyboard, so Shift, Control, Alt and Super
// keys held there are let go first and left up.
class WaylandSyntheticKeys final : public SyntheticKeys {
 public:
  // Fails, described, without a Wayland display or without the protocol.
  static std::expected<std::unique_ptr<WaylandSyntheticKeys>, std::string> create(WaylandKeyDevice device);
  ~WaylandSyntheticKeys() override;

  std::expected<void, SyntheticKeyError> press(const KeyChord& chord) override;

  struct Connection;

 private:
  explicit WaylandSyntheticKeys(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> connection_;
};

}  // namespace quellmar::platform
