#pragma once

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <vector>

#include "platform/input/ModifierBits.h"

namespace quellmar::platform {

// The left-hand modifier keys that hold the Carbon modifier bits, in the
// order a chord presses them.
inline std::vector<xkb_keysym_t> modifierKeysyms(std::uint32_t carbonModifiers) {
  std::vector<xkb_keysym_t> keysyms;
  for (const auto& [bit, keysym] : {std::pair{CarbonModifier::control, XKB_KEY_Control_L},
                                    std::pair{CarbonModifier::shift, XKB_KEY_Shift_L},
                                    std::pair{CarbonModifier::option, XKB_KEY_Alt_L},
                                    std::pair{CarbonModifier::command, XKB_KEY_Super_L}})
    if (carbonModifiers & bit) keysyms.push_back(keysym);
  return keysyms;
}

}  // namespace quellmar::platform
