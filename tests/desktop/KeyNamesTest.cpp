/*
 * Checks how key codes and shortcuts become display text. Keys that do not depend on the layout
 * have fixed names, others show what the keyboard map types, upper-cased, and a key with nothing
 * to show reads "Key <code>". shortcutDisplayString puts the modifier names in front of that,
 * joined by "+". The map is passed by pointer and may be null.
 */
#include "desktop/KeyNames.h"

#include <gtest/gtest.h>

#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeKeyboardMap.h"

namespace quellmar {
namespace {

namespace CarbonModifier = platform::CarbonModifier;
using platform::FakeKeyboardMap;

// One shortcut with the text expected under each layout; the two differ where the same key
// position carries another character.
struct DisplayCase {
  Shortcut shortcut;
  std::string qwerty;
  std::string azerty;
};

TEST(ShortcutDisplayString, ModifierNamesInFixedOrderThenTheKeyInTheCurrentLayout) {
  // The order is Ctrl, Alt, Shift, Super however the bits are combined, so shift | option reads
  // Alt+Shift.
  const std::vector<DisplayCase> cases{
      {{49, 6400}, "Ctrl+Alt+Super+Space", "Ctrl+Alt+Super+Space"},
      {{53, 0}, "Escape", "Escape"},
      // Positional: key 0 is Q on AZERTY, key 12 is A.
      {{0, CarbonModifier::command}, "Super+A", "Super+Q"},
      {{12, CarbonModifier::command}, "Super+Q", "Super+A"},
      {{19, CarbonModifier::control | CarbonModifier::shift}, "Ctrl+Shift+2", "Ctrl+Shift+É"},
      // Every bit at once, and bits of no modifier, show in the one order.
      {{9, 0xFFFFFFFF}, "Ctrl+Alt+Shift+Super+V", "Ctrl+Alt+Shift+Super+V"},
      {{36, CarbonModifier::shift | CarbonModifier::option}, "Alt+Shift+Return", "Alt+Shift+Return"},
      {{122, 0}, "F1", "F1"},
  };
  FakeKeyboardMap qwerty(FakeKeyboardMap::qwerty());
  FakeKeyboardMap azerty(FakeKeyboardMap::azerty());
  for (const auto& c : cases) {
    EXPECT_EQ(shortcutDisplayString(c.shortcut, &qwerty), c.qwerty) << c.shortcut.keyCode;
    EXPECT_EQ(shortcutDisplayString(c.shortcut, &azerty), c.azerty) << c.shortcut.keyCode;
  }
}

TEST(KeyName, FallsBackToTheCodeWhenTheLayoutShowsNothing) {
  FakeKeyboardMap layout({
      {76, "\r"},       // keypad Enter types a control character
      {65, " "},        // a key that types a space
      {66, "\u00A0"},   // or a no-break space
      {67, "\x7F"},
      {50, "`"},
      {27, "ß"},        // upper-cases by the root locale's full mapping
  });
  // Control characters and blanks would be invisible as a name, so they give way to the code. "ß"
  // grows to two letters, and 200 is not in the layout. 70000 must be printed whole: cut to 16
  // bits it would read 4464.
  const std::vector<std::pair<std::uint32_t, std::string>> cases{
      {76, "Key 76"}, {65, "Key 65"}, {66, "Key 66"}, {67, "Key 67"},
      {50, "`"},      {27, "SS"},     {200, "Key 200"}, {70000, "Key 70000"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(keyName(code, &layout), name) << code;
}

TEST(KeyName, WithoutAKeyboardMapOnlyTheTableNamesKeys) {
  EXPECT_EQ(keyName(49, nullptr), "Space");
  // Key 0 gets its letter from a layout alone, so without a map the code is shown, also behind a
  // modifier name.
  EXPECT_EQ(keyName(0, nullptr), "Key 0");
  EXPECT_EQ(shortcutDisplayString({0, CarbonModifier::command}, nullptr), "Super+Key 0");
}

TEST(KeyName, LayoutIndependentKeysReadAsTheDesktopNamesThem) {
  // Codes 51 and 117 are separate keys and must not both read Delete.
  const std::vector<std::pair<std::uint32_t, std::string>> cases{
      {36, "Return"}, {48, "Tab"},       {51, "Backspace"}, {117, "Delete"},     {53, "Escape"},
      {123, "Left"},  {124, "Right"},    {126, "Up"},       {125, "Down"},       {115, "Home"},
      {119, "End"},   {116, "Page Up"},  {121, "Page Down"}, {111, "F12"},
  };
  FakeKeyboardMap layout(FakeKeyboardMap::qwerty());
  for (const auto& [code, name] : cases) EXPECT_EQ(keyName(code, &layout), name) << code;
}

TEST(KeyName, FollowsALayoutSwitch) {
  FakeKeyboardMap layout(FakeKeyboardMap::qwerty());
  int told = 0;
  const auto watch = layout.observeLayoutChanges([&] { ++told; });
  EXPECT_EQ(keyName(6, &layout), "Z");
  layout.setLayout(FakeKeyboardMap::azerty());
  EXPECT_EQ(told, 1);
  // The same code now reads W, so keyName asks the map at each call and keeps no name from the
  // earlier layout.
  EXPECT_EQ(keyName(6, &layout), "W");
}

}  // namespace
}  // namespace quellmar
