// The keymap the compositor gives its seat's keyboard, as Quellmar reads it
// to name keys: for the shortcut recorder, sway's bindings, KDE's global
// shortcuts and GNOME's accelerators.
#include "WaylandSession.h"
#include "platform/input/linux/SeatKeyboardMap.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

using namespace std::chrono_literals;

TEST(WaylandKeymap, IsTheSeatKeyboardsAndNamesKeysByPosition) {
  if (!testing::waylandCompositor()) GTEST_SKIP() << "needs tests/support/wayland-session";
  const auto keyboard = platform::SeatKeyboardMap::create(2s);
  ASSERT_TRUE(keyboard);
  EXPECT_TRUE(keyboard->isFromSeat()) << "the test keyboard's keymap did not come";
  const struct {
    std::uint32_t virtualKeyCode;
    platform::NativeKeycode keycode;
    const char* symbol;
    const char* text;
  } cases[] = {
      {49, 65, "space", " "},
      {0, 38, "a", "a"},
      {53, 9, "Escape", "\x1B"},
      {96, 71, "F5", ""},
      {43, 59, "comma", ","},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyboard->nativeKeycode(c.virtualKeyCode), c.keycode) << c.symbol;
    EXPECT_EQ(keyboard->virtualKeyCode(c.keycode), c.virtualKeyCode) << c.symbol;
    EXPECT_EQ(keyboard->keySymbolName(c.virtualKeyCode), c.symbol);
    EXPECT_EQ(keyboard->keyText(c.virtualKeyCode), c.text) << c.symbol;
  }
}

}  // namespace
}  // namespace quellmar
