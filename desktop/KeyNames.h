#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "desktop/Shortcut.h"

namespace quellmar {

namespace platform {
class KeyboardMap;
}

// The names of keys whose name does not depend on the layout, by virtual
// key code, as the desktop writes them ("Return", "Page Up").
const std::map<std::uint32_t, std::string>& keyNameTable();

// A key's name: from the table, else what it types in the current layout,
// upper-cased, else "Key " and the code. `layout` is none when the desktop
// has no keyboard map (no X11 display).
std::string keyName(std::uint32_t keyCode, const platform::KeyboardMap* layout);

// The modifier names (Ctrl, Alt, Shift, Super, in that order) and the key's
// name joined by "+", as labels and messages show a shortcut:
// "Ctrl+Alt+Super+Space".
std::string shortcutDisplayString(const Shortcut& shortcut, const platform::KeyboardMap* layout);

}  // namespace quellmar
