#pragma once

#include <cstdint>

namespace quellmar {

// One key combination as the settings store it: the positional virtual key
// code and the Carbon modifier bits (platform/input/ModifierBits.h).
struct Shortcut {
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The correction shortcut until one is chosen: Space with Control, Option and
// Command (Ctrl+Alt+Super+Space); also what a cleared recorder falls back to.
inline constexpr Shortcut defaultHotKey{49, 6400};

}  // namespace quellmar
