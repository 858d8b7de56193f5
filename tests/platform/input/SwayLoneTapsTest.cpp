/*
 * Exercises the detection of a modifier key tapped alone, built on sway bindings that fire on
 * release. Watching flag changes binds the eight modifier keys, and each nop that sway reports
 * becomes two events, the modifier going down and then up. As with other sway traffic, events
 * arrive through the Qt event loop, so the tests wait on what the fake server or the monitor has
 * collected.
 */
#include "platform/input/linux/SwayLoneTaps.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "platform/util/FakeSwayServer.h"

namespace quellmar::platform {
namespace {

using testing::FakeSwayServer;
using testing::processEventsUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fake keyboard's left and right modifier keys: Shift, Control, Alt, Super.
const FakeKeyboardMap::Layout modifiers{{56, ""}, {60, ""}, {59, ""}, {62, ""},
                                        {58, ""}, {61, ""}, {55, ""}, {54, ""}};

std::string code(std::uint32_t virtualKeyCode) {
  return std::to_string(FakeKeyboardMap::nativeKeycodeOf(virtualKeyCode));
}

class SwayLoneTapsTest : public ::testing::Test {
 protected:
  SwayLoneTapsTest() {
    ipc_ = std::move(*SwayIpc::connect(server_.socketPath()));
    taps_ = std::make_unique<SwayLoneTaps>(*ipc_, keyboard_);
    // Taps are reported as binding events, so none may be sent before the subscription stands.
    processEventsUntil([this] { return server_.isSubscribed(SwayEvent::binding); });
  }

  std::optional<RawMonitorRef> watchFlags() {
    return taps_->addMonitor(maskOf(RawEventKind::flagsChanged),
                             [this](const RawInputEvent& event) { seen_.push_back(event); });
  }

  // The nop sway runs for a tap of the key bound by `bindCommand`.
  static std::string tapOf(const std::string& bindCommand) { return bindCommand.substr(bindCommand.find("nop ")); }

  // Finds the first bindcode command for a key, or returns an empty string. The space after the
  // code keeps 5 from matching 50. Check the result before passing it to tapOf: with no "nop " in
  // the text, substr gets npos and throws std::out_of_range.
  std::string bindingOf(std::uint32_t virtualKeyCode) const {
    const auto commands = server_.commands();
    const auto found = std::ranges::find_if(commands, [&](const std::string& c) {
      return c.starts_with("bindcode --release " + code(virtualKeyCode) + " ");
    });
    return found == commands.end() ? std::string() : *found;
  }

  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  FakeSwayServer server_;
  FakeKeyboardMap keyboard_{modifiers};
  std::unique_ptr<SwayIpc> ipc_;
  std::unique_ptr<SwayLoneTaps> taps_;
  std::vector<RawInputEvent> seen_;
};

TEST_F(SwayLoneTapsTest, BindsTheEightModifierKeysOnlyWhileTheFlagsAreWatched) {
  // A click monitor is accepted although it binds nothing, and removing it later sends no command
  // either.
  const auto clicks = taps_->addMonitor(maskOf(RawEventKind::mouseDown), [](const RawInputEvent&) {});
  ASSERT_TRUE(clicks);
  EXPECT_THAT(server_.commands(), IsEmpty()) << "clicks are never seen on sway";
  const auto flags = watchFlags();
  ASSERT_TRUE(flags);
  EXPECT_EQ(server_.commands().size(), 8u);
  for (const std::uint32_t key : {56u, 60u, 59u, 62u, 58u, 61u, 55u, 54u})
    EXPECT_FALSE(bindingOf(key).empty()) << "key " << key;
  taps_->removeMonitor(*flags);
  const auto commands = server_.commands();
  // Eight binds come first, so index 8 is the first unbind. It repeats the --release flag of the
  // binding it removes.
  ASSERT_EQ(commands.size(), 16u);
  EXPECT_EQ(commands[8], "unbindcode --release " + code(56));
  taps_->removeMonitor(*clicks);
  EXPECT_EQ(server_.commands().size(), 16u);
}

TEST_F(SwayLoneTapsTest, EachTapIsItsModifierGoingDownAndUpAtOnce) {
  ASSERT_TRUE(watchFlags());
  server_.runBinding(tapOf(bindingOf(59)));  // left Control
  server_.runBinding(tapOf(bindingOf(54)));  // right Super
  // A hot key's nop arrives over the same kind of event and must not be taken for a tap.
  server_.runBinding("nop quellmar-hotkey-1-2");
  ASSERT_TRUE(processEventsUntil([this] { return seen_.size() >= 4; }));
  // The wait above ends at four events; this gives a surplus one the chance to arrive before the
  // exact count is checked.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  ASSERT_EQ(seen_.size(), 4u);
  // Events 0 and 1 are the Control tap, 2 and 3 the Super tap. Each pair is the flag set and then
  // cleared; the first pair shares one time, and the second tap may not be earlier than the first.
  EXPECT_EQ(seen_[0].flags, EventFlag::control);
  EXPECT_EQ(seen_[1].flags, 0u);
  EXPECT_EQ(seen_[0].time, seen_[1].time);
  EXPECT_EQ(seen_[2].flags, EventFlag::command);
  EXPECT_EQ(seen_[3].flags, 0u);
  EXPECT_GE(elapsed(seen_[1].time, seen_[2].time).count(), 0);
  EXPECT_EQ(taps_->keyDownCount(), 0u);
}

TEST_F(SwayLoneTapsTest, ARefusedKeyLeavesNoneBoundAndNoMonitor) {
  // Only one of the eight keys is refused, which is enough to make the whole monitor fail.
  server_.refuse("bindcode --release " + code(58), "Invalid bindcode command");
  EXPECT_FALSE(watchFlags());
  const auto commands = server_.commands();
  const auto unbinds = std::ranges::count_if(commands, [](const auto& c) { return c.starts_with("unbindcode"); });
  const auto binds = std::ranges::count_if(commands, [](const auto& c) { return c.starts_with("bindcode"); });
  // The refused bindcode was sent too, so it is counted among the binds but has nothing to undo.
  // If the fifth key were refused, there would be five binds and four unbinds.
  EXPECT_EQ(unbinds, binds - 1) << "every key bound before the refused one is unbound";
}

TEST_F(SwayLoneTapsTest, AReloadOfSwaysConfigurationBindsTheKeysAgain) {
  ASSERT_TRUE(watchFlags());
  ASSERT_TRUE(processEventsUntil([this] { return server_.isSubscribed(SwayEvent::workspace); }));
  server_.sendEvent(SwayEvent::workspace, {{"change", "reload"}});
  // Eight commands from the first watch and eight more after the reload make 16.
  ASSERT_TRUE(processEventsUntil([this] { return server_.commands().size() == 16; }));
  // bindingOf returns the command sent before the reload, so the text of that first binding must
  // still be recognised afterwards.
  server_.runBinding(tapOf(bindingOf(56)));
  ASSERT_TRUE(processEventsUntil([this] { return seen_.size() == 2; }));
  EXPECT_EQ(seen_[0].flags, EventFlag::shift);
}

}  // namespace
}  // namespace quellmar::platform
