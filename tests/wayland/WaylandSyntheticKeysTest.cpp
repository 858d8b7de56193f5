// Chords typed through the compositor into a real GTK 3 field: the paste
// keys arrive as bindings (a whole keymap), and a compositor that does not
// grant its protocol refuses the keys with the reason.
#include "platform/input/linux/WaylandSyntheticKeys.h"

#include "FieldHost.h"
#include "WaylandClipboard.h"
#include "WaylandSession.h"
#include "platform/input/ModifierBits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using quellmar::testing::Compositor;
using quellmar::testing::FieldHost;

bool fieldShows(FieldHost& host, const std::u16string& text, std::int64_t caret) {
  for (const auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    const auto state = host.state();
    if (state && state->text == text && state->selectionStart == caret && state->selectionEnd == caret) return true;
  }
  return false;
}

TEST(WaylandSyntheticKeys, TypeThePasteKeysIntoAGtkField) {
  if (testing::waylandCompositor() != Compositor::sway) GTEST_SKIP() << "the virtual keyboard is wlroots'";
  auto host = FieldHost::start({testing::Toolkit::gtk3, testing::FieldKind::entry, u"one two"});
  ASSERT_TRUE(host) << host.error();
  ASSERT_TRUE((*host)->select(3, 3));
  const testing::WlCopyOwner copied("text/plain;charset=utf-8", " and");
  auto keys = WaylandSyntheticKeys::create(WaylandKeyDevice::virtualKeyboard);
  ASSERT_TRUE(keys) << keys.error();

  ASSERT_TRUE((*keys)->press({U'v', CarbonModifier::control}));
  EXPECT_TRUE(fieldShows(**host, u"one and two", 7));
  ASSERT_TRUE((*keys)->press({U'a', CarbonModifier::control}));
  ASSERT_TRUE((*keys)->press({U'v', CarbonModifier::control}));
  EXPECT_TRUE(fieldShows(**host, u" and", 4)) << "Ctrl+A then Ctrl+V replace the whole text";
  EXPECT_EQ((*keys)->press({U'\u0436', CarbonModifier::control}), std::unexpected(SyntheticKeyError::noKeyForCharacter))
      << "no key of the layout types it";
  EXPECT_TRUE(fieldShows(**host, u" and", 4));
}

// The test program has no desktop entry that asks KWin for its fake input.
TEST(WaylandSyntheticKeys, KWinRefusesAProgramItsDesktopEntryDoesNotGrant) {
  if (testing::waylandCompositor() != Compositor::kwin) GTEST_SKIP() << "KWin's fake input";
  const auto keys = WaylandSyntheticKeys::create(WaylandKeyDevice::kdeFakeInput);
  ASSERT_FALSE(keys);
  EXPECT_EQ(keys.error(), "KWin does not let Quellmar type keys (org_kde_kwin_fake_input)");
}

}  // namespace
}  // namespace quellmar::platform
