#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/KeyboardMap.h"

namespace quellmar::platform {

// A stored combination (virtual key code, Carbon modifier bits) as the
// desktops' own shortcut settings write it, with the key named by the
// symbol `keyboard` gives it; none when the keyboard has no such key.

// GNOME's accelerator form: "<Control><Alt><Super>space".
std::optional<std::string> gnomeAccelerator(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                            std::uint32_t modifiers);

// sway's modifier names for the bits, each followed by "+" ("Ctrl+Mod1+").
std::string swayModifiers(std::uint32_t modifiers);

// The line that binds a combination to `command` (correctionCommand()) in
// sway's (or another wlroots desktop's) configuration:
// "bindsym Ctrl+Mod1+Mod4+space exec quellmar --correct".
std::optional<std::string> swayCorrectionBinding(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                                 std::uint32_t modifiers, std::string_view command);

}  // namespace quellmar::platform
