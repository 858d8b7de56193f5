/*
 * Checks the text that names a key combination for GNOME and for sway. The key's name comes from
 * the keyboard map, so one key position can give different names under different layouts, while
 * the modifiers are written in a fixed order for each desktop.
 */
#include "platform/input/DesktopKeyNames.h"

#include <gtest/gtest.h>

#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeKeyboardMap.h"

namespace quellmar::platform {
namespace {

namespace M = CarbonModifier;

constexpr std::uint32_t space = 49;
// This is a position, not a letter: it gives "z" on the QWERTY map and "w" on the AZERTY one.
constexpr std::uint32_t keyZ = 6;
// A key the keyboard below does not have.
constexpr std::uint32_t f5 = 96;

TEST(DesktopKeyNames, WriteEachDesktopsFormWithTheKeyTheLayoutGives) {
  FakeKeyboardMap qwerty;
  // The lambda runs at once, adding a space entry to a copy of the stock layout so that the space
  // key has text to be named from.
  qwerty.setLayout([] {
    auto layout = FakeKeyboardMap::qwerty();
    layout[space] = " ";
    return layout;
  }());
  FakeKeyboardMap azerty{FakeKeyboardMap::azerty()};
  // Each row refers to its keyboard rather than copying it, so both maps must outlive the table.
  const struct {
    const FakeKeyboardMap& keyboard;
    std::uint32_t key;
    std::uint32_t modifiers;
    std::string gnome;
    std::string sway;
  } cases[] = {
      {qwerty, space, M::control | M::option | M::command, "<Control><Alt><Super>space",
       "bindsym Ctrl+Mod1+Mod4+space exec quellmar --correct"},
      {qwerty, keyZ, M::command | M::shift | M::control, "<Control><Shift><Super>z",
       "bindsym Ctrl+Shift+Mod4+z exec quellmar --correct"},
      // The same position gives the French layout's key.
      {azerty, keyZ, M::control | M::option, "<Control><Alt>w", "bindsym Ctrl+Mod1+w exec quellmar --correct"},
      {qwerty, keyZ, 0, "z", "bindsym z exec quellmar --correct"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gnomeAccelerator(c.keyboard, c.key, c.modifiers), c.gnome);
    EXPECT_EQ(swayCorrectionBinding(c.keyboard, c.key, c.modifiers, "quellmar --correct"), c.sway);
  }
}

TEST(DesktopKeyNames, AKeyTheKeyboardLacksHasNoName) {
  const FakeKeyboardMap keyboard;
  // The modifier is valid here, so the missing key alone makes the result nullopt.
  EXPECT_EQ(gnomeAccelerator(keyboard, f5, M::control), std::nullopt);
  EXPECT_EQ(swayCorrectionBinding(keyboard, f5, M::control, "quellmar --correct"), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
