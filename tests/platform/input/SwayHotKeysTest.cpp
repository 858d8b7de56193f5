/*
 * Exercises hot keys that are held as sway key bindings, with a fake sway server on the other end
 * of a real socket connection. Registering sends a bindcode command whose action is a nop with a
 * text of its own; when sway reports that nop, the handler runs with the matching identifier.
 * Replies and events travel through the Qt event loop, so the tests must let it run before they
 * look at the results.
 */
#include "platform/input/linux/SwayHotKeys.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "platform/util/FakeSwayServer.h"

namespace quellmar::platform {
namespace {

using testing::FakeSwayServer;
using testing::processEventsUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t escape = 53;
constexpr std::uint32_t space = 49;
// Where the fake keyboard puts them.
const std::string escapeCode = std::to_string(FakeKeyboardMap::nativeKeycodeOf(escape));
// Sway's commands carry native keycodes as decimal text, so the virtual codes are converted once
// here.
const std::string spaceCode = std::to_string(FakeKeyboardMap::nativeKeycodeOf(space));

class SwayHotKeysTest : public ::testing::Test {
 protected:
  SwayHotKeysTest() {
    auto connected = SwayIpc::connect(server_.socketPath());
    ipc_ = std::move(*connected);
    hotKeys_ = std::make_unique<SwayHotKeys>(*ipc_, keyboard_);
    (void)hotKeys_->installHandler([this](const HotKeyId& id) {
      pressed_.push_back(id.id);
      return HotKeyStatusCode::noError;
    });
    // Binding events go to subscribers, so a press sent before the subscription is in place could
    // be lost.
    processEventsUntil([this] { return server_.isSubscribed(SwayEvent::binding); });
  }

  // Sends sway's binding event for the last command sent and waits for it.
  void press(const std::string& bindCommand) {
    // Counted before the binding runs, so the wait ends with this press and not with an earlier
    // one.
    const auto before = pressed_.size();
    // Sway reports the bound command without the keys, so only the part from "nop " onwards is
    // replayed.
    server_.runBinding(bindCommand.substr(bindCommand.find("nop ")));
    processEventsUntil([&] { return pressed_.size() > before; });
  }

  // The order of these members matters. QCoreApplication needs argc_ and argv_ to stay valid for
  // its whole life, and the connection needs the application. Destruction runs in reverse, so
  // hotKeys_ goes while the connection, keyboard and server it uses still exist.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  FakeSwayServer server_;
  // Escape has a position but no text, which is enough to bind it because bindings go by keycode.
  FakeKeyboardMap keyboard_{{{escape, ""}, {space, " "}, {9, "v"}}};
  std::unique_ptr<SwayIpc> ipc_;
  std::unique_ptr<SwayHotKeys> hotKeys_;
  std::vector<std::uint32_t> pressed_;
};

TEST_F(SwayHotKeysTest, NamesModifiersAsSwayDoesInOneOrder) {
  namespace M = CarbonModifier;
  // The last row sets all four modifiers and fixes their order as Ctrl, Mod1, Shift, Mod4.
  const struct {
    std::uint32_t modifiers;
    std::string keys;
  } cases[] = {
      {0, spaceCode},
      {M::control, "Ctrl+" + spaceCode},
      {M::option, "Mod1+" + spaceCode},
      {M::shift, "Shift+" + spaceCode},
      {M::command, "Mod4+" + spaceCode},
      {M::command | M::shift | M::option | M::control, "Ctrl+Mod1+Shift+Mod4+" + spaceCode},
  };
  for (const auto& c : cases) EXPECT_EQ(SwayHotKeys::combination(keyboard_, space, c.modifiers), c.keys);
  EXPECT_EQ(SwayHotKeys::combination(keyboard_, 122, 0), std::nullopt) << "F1 is not on this keyboard";
}

TEST_F(SwayHotKeysTest, APressOfItsBindingRunsTheChainForItsIdentifierAlone) {
  const auto correct = hotKeys_->registerHotKey(space, CarbonModifier::control, {0x53504245, 1});
  const auto cancel = hotKeys_->registerHotKey(escape, 0, {0x53504245, 2});
  ASSERT_TRUE(correct && cancel);
  const auto commands = server_.commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_TRUE(commands[0].starts_with("bindcode --no-repeat Ctrl+" + spaceCode + " nop ")) << commands[0];
  EXPECT_TRUE(commands[1].starts_with("bindcode --no-repeat " + escapeCode + " nop ")) << commands[1];

  press(commands[1]);
  press(commands[0]);
  // Neither a foreign nop nor another program's command may reach the handler. No count would rise
  // for them, so the event loop gets up to 100 milliseconds to deliver them instead.
  server_.runBinding("nop someone-elses");
  server_.runBinding("exec foot");
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_THAT(pressed_, ElementsAre(2u, 1u));
}

TEST_F(SwayHotKeysTest, UnregisteringUnbindsAndLaterPressesAreNotOurs) {
  const auto cancel = hotKeys_->registerHotKey(escape, 0, {0x53504245, 2});
  ASSERT_TRUE(cancel);
  // Saved now, because after unregistering the last command is the unbind.
  const auto bound = server_.commands().back();
  hotKeys_->unregisterHotKey(*cancel);
  EXPECT_EQ(server_.commands().back(), "unbindcode " + escapeCode);
  server_.runBinding(bound.substr(bound.find("nop ")));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_THAT(pressed_, IsEmpty());
}

TEST_F(SwayHotKeysTest, RefusesWhatCannotBeBoundWithoutKeepingIt) {
  ASSERT_TRUE(hotKeys_->registerHotKey(escape, 0, {0x53504245, 2}));
  // The identifier differs but the keys are the same, so it is the combination that must be
  // unique.
  const auto twice = hotKeys_->registerHotKey(escape, 0, {0x53504245, 1});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), HotKeyStatusCode::hotKeyExists);
  const auto missing = hotKeys_->registerHotKey(122, 0, {0x53504245, 1});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), HotKeyStatusCode::hotKeyInvalid);
  server_.refuse("bindcode --no-repeat Ctrl+", "Invalid bindcode command");
  const auto refused = hotKeys_->registerHotKey(space, CarbonModifier::control, {0x53504245, 1});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), HotKeyStatusCode::hotKeyInvalid);
  // Four registrations led to two commands: the first binding and the one sway refused. The
  // duplicate and the key missing from the keyboard were turned down before anything was sent.
  EXPECT_EQ(server_.commands().size(), 2u) << "one binding, one refused";
}

TEST_F(SwayHotKeysTest, AReloadOfSwaysConfigurationBindsOursAgain) {
  ASSERT_TRUE(hotKeys_->registerHotKey(escape, 0, {0x53504245, 2}));
  const auto bound = server_.commands().back();
  // The fixture waits only for the binding subscription, and a reload is announced as a workspace
  // event, so this one needs its own wait.
  ASSERT_TRUE(processEventsUntil([this] { return server_.isSubscribed(SwayEvent::workspace); }));
  server_.sendEvent(SwayEvent::workspace, {{"change", "focus"}});
  server_.sendEvent(SwayEvent::workspace, {{"change", "reload"}});
  ASSERT_TRUE(processEventsUntil([&] { return server_.commands().size() == 2; }));
  EXPECT_EQ(server_.commands().back(), bound);
}

TEST_F(SwayHotKeysTest, GoingAwayUnbindsWhatItHolds) {
  ASSERT_TRUE(hotKeys_->registerHotKey(escape, 0, {0x53504245, 2}));
  // Destroys only the hot keys; the connection and server live on, so the unbind can still be sent
  // and seen.
  hotKeys_.reset();
  EXPECT_EQ(server_.commands().back(), "unbindcode " + escapeCode);
}

TEST_F(SwayHotKeysTest, WithoutSwayNothingRegisters) {
  server_.closeConnections();
  // The loss is noticed through the event loop, so registering must wait until the connection
  // knows of it.
  ASSERT_TRUE(processEventsUntil([this] { return !ipc_->isConnected(); }));
  const auto lost = hotKeys_->registerHotKey(escape, 0, {0x53504245, 2});
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), HotKeyStatusCode::connectionLost);
}

}  // namespace
}  // namespace quellmar::platform
