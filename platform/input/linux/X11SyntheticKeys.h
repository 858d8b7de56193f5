#pragma once

#include "platform/input/SyntheticKeys.h"
#include "platform/input/linux/XInputConnection.h"
#include "platform/input/linux/XkbKeyboardMap.h"

namespace quellmar::platform {

// Chords typed through XTEST, found by keysym in the current layout.
class X11SyntheticKeys final : public SyntheticKeys {
 public:
  X11SyntheticKeys(XInputConnection& connection, XkbKeyboardMap& keyboard)
      : connection_(connection), keyboard_(keyboard) {}

  std::expected<void, SyntheticKeyError> press(const KeyChord& chord) override;

 private:
  XInputConnection& connection_;
  XkbKeyboardMap& keyboard_;
};

}  // namespace quellmar::platform
