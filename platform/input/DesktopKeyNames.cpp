/*
 * Writes a stored key combination as text for GNOME or sway. Both forms share the same helpers and
 * differ only in the table of modifier names passed in; the table's order, not that of the bits,
 * sets the order of the output.
 */
#include "platform/input/DesktopKeyNames.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/input/ModifierBits.h"

namespace quellmar::platform {
namespace {

using Names = std::array<std::pair<std::uint32_t, std::string_view>, 4>;

// In the order each desktop writes them.
constexpr Names gnomeNames{{
    {CarbonModifier::control, "<Control>"},
    {CarbonModifier::option, "<Alt>"},
    {CarbonModifier::shift, "<Shift>"},
    {CarbonModifier::command, "<Super>"},
}};
// sway's own names: Alt is Mod1, Super is Mod4 in every keymap it builds.
constexpr Names swayNames{{
    {CarbonModifier::control, "Ctrl+"},
    {CarbonModifier::option, "Mod1+"},
    {CarbonModifier::shift, "Shift+"},
    {CarbonModifier::command, "Mod4+"},
}};

// Bits missing from the table are ignored, and no bits give an empty string. Control and command
// with gnomeNames give "<Control><Super>".
std::string modifierNames(const Names& names, std::uint32_t modifiers) {
  std::string out;
  for (const auto& [bit, name] : names)
    if (modifiers & bit) out += name;
  return out;
}

std::optional<std::string> named(const Names& names, const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                 std::uint32_t modifiers) {
  const auto key = keyboard.keySymbolName(virtualKeyCode);
  // Without a key name the modifiers alone would not be a usable combination, so the caller gets
  // none.
  if (key.empty()) return std::nullopt;
  // Control and option with the key "space" give "Ctrl+Mod1+space" from swayNames.
  return modifierNames(names, modifiers) + key;
}

}  // namespace

std::optional<std::string> gnomeAccelerator(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                            std::uint32_t modifiers) {
  return named(gnomeNames, keyboard, virtualKeyCode, modifiers);
}

// Has no key to look up, so it cannot fail, and a result that is not empty ends in "+".
std::string swayModifiers(std::uint32_t modifiers) { return modifierNames(swayNames, modifiers); }

std::optional<std::string> swayCorrectionBinding(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                                 std::uint32_t modifiers, std::string_view command) {
  const auto keys = named(swayNames, keyboard, virtualKeyCode, modifiers);
  if (!keys) return std::nullopt;
  return "bindsym " + *keys + " exec " + std::string(command);
}

}  // namespace quellmar::platform
