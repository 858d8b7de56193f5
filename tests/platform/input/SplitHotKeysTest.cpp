/*
 * Drives a hot key object that shares its work between two fakes, one serving the shortcut and the
 * other the cancel key. A registration goes to one side, whereas a handler is installed on both,
 * so presses from either arrive in one place. The tests also check that a refusal comes back
 * unchanged and leaves nothing registered or installed.
 */
#include "platform/input/SplitHotKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/fake/FakeGlobalHotKeys.h"

namespace quellmar::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Combination = FakeGlobalHotKeys::Combination;

constexpr Combination shortcut{49, 0x1000};
constexpr Combination escape{53, 0};

class SplitHotKeysTest : public ::testing::Test {
 protected:
  SplitHotKeysTest() {
    auto first = std::make_unique<FakeGlobalHotKeys>();
    auto second = std::make_unique<FakeGlobalHotKeys>();
    // The raw pointers are taken before the moves, since the unique_ptrs are empty afterwards and
    // the tests still need to reach the fakes.
    shortcutSide = first.get();
    otherSide = second.get();
    split.emplace(std::move(first), std::move(second));
  }

  std::expected<HotKeyRef, HotKeyStatus> hold(Combination combination, std::uint32_t id) {
    return split->registerHotKey(combination.virtualKeyCode, combination.modifiers, {1, id});
  }

  FakeGlobalHotKeys* shortcutSide = nullptr;
  FakeGlobalHotKeys* otherSide = nullptr;
  std::optional<SplitHotKeys> split;
};

TEST_F(SplitHotKeysTest, TheShortcutGoesToOneSideAndTheCancelKeyToTheOther) {
  std::vector<std::uint32_t> pressed;
  ASSERT_TRUE(split->installHandler([&](const HotKeyId& id) {
    pressed.push_back(id.id);
    return HotKeyStatusCode::noError;
  }));
  ASSERT_TRUE(hold(shortcut, 1));
  const auto cancel = hold(escape, 2);
  ASSERT_TRUE(cancel);
  EXPECT_THAT(shortcutSide->registered(), ElementsAre(shortcut));
  EXPECT_THAT(otherSide->registered(), ElementsAre(escape));

  // Each side's press reaches the one handler.
  EXPECT_EQ(otherSide->press(escape), HotKeyStatusCode::noError);
  EXPECT_EQ(shortcutSide->press(shortcut), HotKeyStatusCode::noError);
  // The presses ran in the reverse order of registration, so 2 then 1 shows that each side
  // reported its own identifier.
  EXPECT_THAT(pressed, ElementsAre(2u, 1u));

  split->unregisterHotKey(*cancel);
  EXPECT_THAT(otherSide->registered(), IsEmpty());
  EXPECT_THAT(shortcutSide->registered(), ElementsAre(shortcut));
}

TEST_F(SplitHotKeysTest, ARefusalIsTheServingSidesAndNothingIsLeftHeld) {
  // With the key taken on the serving side, its error is returned and the other side is not tried
  // instead.
  otherSide->holdElsewhere(escape);
  EXPECT_EQ(hold(escape, 2), std::unexpected(HotKeyStatusCode::hotKeyExists));
  EXPECT_THAT(shortcutSide->registered(), IsEmpty());

  // Only one side refuses its handler, yet both counts must be zero, so a half-finished
  // installation does not survive.
  shortcutSide->failNextHandlerInstall(HotKeyStatusCode::connectionLost);
  EXPECT_EQ(split->installHandler([](const HotKeyId&) { return HotKeyStatusCode::noError; }),
            std::unexpected(HotKeyStatusCode::connectionLost));
  EXPECT_EQ(shortcutSide->handlerCount(), 0u);
  EXPECT_EQ(otherSide->handlerCount(), 0u);
}

}  // namespace
}  // namespace quellmar::platform
