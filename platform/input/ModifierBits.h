#pragma once

#include <cstdint>

namespace quellmar::platform {

// The modifier bits of a stored key combination: the original's Carbon bits,
// kept as the settings' form. Command is the Super key, Option the Alt key.
namespace CarbonModifier {
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
}  // namespace CarbonModifier

// The device-independent modifier flags that raw flags events carry.
namespace EventFlag {
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t all = shift | control | option | command;
}  // namespace EventFlag

}  // namespace quellmar::platform
