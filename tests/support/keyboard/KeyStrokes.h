#pragma once

#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <string>
#include <vector>

namespace quellmar::testing {

// One key going down or up, by its keysym.
struct KeyStroke {
  xkb_keysym_t keysym = XKB_KEY_NoSymbol;
  bool pressed = false;
};

// The strokes of a keyboard command line:
//   type TEXT    each character of TEXT pressed and released
//   key COMBO    modifiers and a key joined by "+", pressed in order and
//                released in reverse: "ctrl+End", "ctrl+alt+space", "Control_L"
//   press KEY / release KEY   one key down or up, held across commands
// None for a line that is none of these or names an unknown key.
std::optional<std::vector<KeyStroke>> keyStrokesOf(const std::string& line);

}  // namespace quellmar::testing
