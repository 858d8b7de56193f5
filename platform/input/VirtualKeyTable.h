#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quellmar::platform {

// The stored form of a key is the original's positional virtual key code
// (0 is the key right of Caps Lock, whatever it types). These map it to the
// keyboard position's XKB key name ("AC01") and back; a code without an
// entry names no key on this desktop.
std::optional<std::string_view> xkbKeyName(std::uint32_t virtualKeyCode);
std::optional<std::uint32_t> virtualKeyCode(std::string_view xkbKeyName);

}  // namespace quellmar::platform
