#pragma once

#include <cstdint>

namespace quellmar::platform {

// The modifier bits of a stored key combination, kept in the settings in the
// original's Carbon form. On Linux each bit stands for an X11 modifier:
// Command for Super, Option for Alt, Shift and Control for themselves;
// XkbKeyboardMap::xMask turns them into the X11 modifier mask of the current
// keymap (Super and Alt sit on whichever ModN the keymap gives them).
namespace CarbonModifier {
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
}  // namespace CarbonModifier

// The device-independent modifier flags that raw flags events carry; on
// Linux the X11 raw monitor sets them from the modifier keys held.
namespace EventFlag {
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t all = shift | control | option | command;
}  // namespace EventFlag

}  // namespace quellmar::platform
