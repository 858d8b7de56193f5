/*
 * Turns key codes and modifier bits into text for labels. A fixed table is asked first, then the
 * layout's own text for the key, and the bare code is shown when neither gives something visible.
 * A shortcut's text puts its modifiers in a fixed order before the name of its key.
 */
#include "desktop/KeyNames.h"

#include <array>
#include <ranges>
#include <string_view>
#include <utility>

#include "desktop/TapModifier.h"
#include "platform/input/KeyboardMap.h"
#include "platform/input/ModifierBits.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

// A key types one character at most; a control character (keypad Enter's)
// or a space shows nothing.
bool isVisible(std::u16string_view text) {
  if (text.empty()) return false;
  const char32_t scalar = text::firstScalar(text);
  return !text::isWhitespace(scalar) && !text::isControl(scalar);
}

}  // namespace

const std::map<std::uint32_t, std::string>& keyNameTable() {
  // Built on the first call and kept to the program's end, so the returned reference stays valid.
  static const std::map<std::uint32_t, std::string> table{
      {49, "Space"},     {36, "Return"},     {48, "Tab"},         {51, "Backspace"}, {117, "Delete"},
      {53, "Escape"},    {123, "Left"},      {124, "Right"},      {126, "Up"},       {125, "Down"},
      {115, "Home"},     {119, "End"},       {116, "Page Up"},    {121, "Page Down"}, {122, "F1"},
      {120, "F2"},       {99, "F3"},         {118, "F4"},         {96, "F5"},        {97, "F6"},
      {98, "F7"},        {100, "F8"},        {101, "F9"},         {109, "F10"},      {103, "F11"},
      {111, "F12"},
  };
  return table;
}

std::string keyName(std::uint32_t keyCode, const platform::KeyboardMap* layout) {
  // The table goes before the layout because a key such as Space types only what `isVisible` turns
  // away.
  if (const auto found = keyNameTable().find(keyCode); found != keyNameTable().end()) return found->second;
  if (layout) {
    const std::u16string text = text::fromUtf8(layout->keyText(keyCode));
    if (isVisible(text)) return text::toUtf8(text::uppercased(text));
  }
  // Also reached without a layout: code 200 then gives "Key 200".
  return "Key " + std::to_string(keyCode);
}

std::string shortcutDisplayString(const Shortcut& shortcut, const platform::KeyboardMap* layout) {
  namespace CarbonModifier = platform::CarbonModifier;
  // This order holds whatever the bit values are, and bits outside these four are ignored: shift
  // and command with code 36 give "Shift+Super+Return".
  static constexpr std::array<std::pair<std::uint32_t, TapModifier>, 4> order{{
      {CarbonModifier::control, TapModifier::control},
      {CarbonModifier::option, TapModifier::option},
      {CarbonModifier::shift, TapModifier::shift},
      {CarbonModifier::command, TapModifier::command},
  }};
  std::string display;
  for (const auto& [bit, modifier] : order)
    if (shortcut.modifiers & bit) display.append(displaySymbol(modifier)).append("+");
  return display + keyName(shortcut.keyCode, layout);
}

}  // namespace quellmar
