/*
 * Exercises registering, dispatching and releasing global hot keys against FakeGlobalHotKeys,
 * which keeps the registered combinations and installed handlers and answers a simulated press. A
 * CarbonHotKey ties one combination and callback to an identifier, and dispatch runs the callback
 * when the identifier matches. HotKeyMonitor and EscapeMonitor each hold such a key and share one
 * desktop here, as two keys in one process do. Failures are checked through the captured log
 * records as well as the return values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "desktop/EscapeMonitor.h"
#include "desktop/HotKeyMonitor.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/log/Logger.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using platform::FakeGlobalHotKeys;
using platform::LogCapture;
using platform::LogLevel;
using platform::LogRecord;
using testing::ElementsAre;
namespace Status = platform::HotKeyStatusCode;

// A virtual key code followed by modifier bits. KeyNamesTest shows these two pairs as
// Ctrl+Alt+Super+Space and Escape.
constexpr FakeGlobalHotKeys::Combination correction{49, 6400};
constexpr FakeGlobalHotKeys::Combination escape{53, 0};

// Builds the whole expected record, so level, subsystem and category are compared along with the
// text.
LogRecord appError(std::string message) {
  return {LogLevel::error, std::string(platform::logSubsystem), "app", std::move(message)};
}

TEST(CarbonHotKey, APressRunsOnlyItsOwnKeyOnceWhileBothAreRegistered) {
  FakeGlobalHotKeys desktop;
  HotKeyMonitor shortcut(desktop);
  EscapeMonitor cancel(desktop);
  int fired = 0, cancelled = 0;
  ASSERT_TRUE(shortcut.hotKey.registerHotKey(correction.virtualKeyCode, correction.modifiers, [&] { ++fired; }));
  ASSERT_TRUE(cancel.hotKey.registerHotKey(escape.virtualKeyCode, escape.modifiers, [&] { ++cancelled; }));

  // Hot key 2's handler sits first in the chain and passes the press on.
  EXPECT_EQ(desktop.press(correction), Status::noError);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(desktop.press(escape), Status::noError);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 1);

  cancel.hotKey.unregister();
  // A combination nobody holds gives nullopt, not a status. The next press shows that removing one
  // handler leaves the other working.
  EXPECT_EQ(desktop.press(escape), std::nullopt);
  EXPECT_EQ(desktop.press(correction), Status::noError);
  EXPECT_EQ(fired, 2);
}

TEST(CarbonHotKey, RegisteringAgainKeepsTheFirstCombinationAndCallback) {
  FakeGlobalHotKeys desktop;
  CarbonHotKey hotKey(1, desktop);
  std::vector<int> fired;
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [&] { fired.push_back(1); }));
  // Returns true because the key is already registered, but the new combination and callback are
  // both ignored; no second handler is installed either.
  EXPECT_TRUE(hotKey.registerHotKey(0, 256, [&] { fired.push_back(2); }));
  EXPECT_THAT(desktop.registered(), ElementsAre(correction));
  EXPECT_EQ(desktop.handlerCount(), 1u);
  desktop.press(correction);
  EXPECT_THAT(fired, ElementsAre(1));
}

TEST(CarbonHotKey, DispatchAnswersByIdentifierAlone) {
  FakeGlobalHotKeys desktop;
  CarbonHotKey hotKey(2, desktop);
  // No callback: a matching press is still handled.
  EXPECT_EQ(hotKey.dispatch({CarbonHotKey::signature, 2}), Status::noError);
  // The signature is not compared: 0 with the right identifier is still handled. A foreign
  // identifier gets eventNotHandled, which lets the press travel on to the next handler.
  EXPECT_EQ(hotKey.dispatch({0, 2}), Status::noError);
  EXPECT_EQ(hotKey.dispatch({CarbonHotKey::signature, 1}), Status::eventNotHandled);
  // With a null second argument even a matching identifier is answered as not handled.
  EXPECT_EQ(CarbonHotKey::handlerCallback({CarbonHotKey::signature, 2}, nullptr), Status::eventNotHandled);
}

TEST(CarbonHotKey, ACombinationHeldAnywhereIsRefusedAndLeavesNothingBehind) {
  FakeGlobalHotKeys desktop;
  desktop.holdElsewhere(correction);
  LogCapture log;
  int fired = 0;
  CarbonHotKey taken(1, desktop);
  EXPECT_FALSE(taken.registerHotKey(correction.virtualKeyCode, correction.modifiers, [&] { ++fired; }));
  EXPECT_FALSE(taken.isRegistered());
  EXPECT_EQ(desktop.handlerCount(), 0u);
  // Dispatched directly, since a refused combination brings no press of its own; a callback still
  // stored would raise the count.
  taken.dispatch({CarbonHotKey::signature, 1});
  EXPECT_EQ(fired, 0) << "the refused callback is dropped";

  // A cancel key equal to a combination this process holds is refused too,
  // so unregistering it at a run's end cannot take the shortcut away.
  CarbonHotKey shortcut(1, desktop), cancel(2, desktop);
  ASSERT_TRUE(shortcut.registerHotKey(escape.virtualKeyCode, escape.modifiers, [] {}));
  EXPECT_FALSE(cancel.registerHotKey(escape.virtualKeyCode, escape.modifiers, [] {}));
  // The refused key must not release the combination, which belongs to the other object under the
  // same key code and modifiers.
  cancel.unregister();
  EXPECT_THAT(desktop.registered(), ElementsAre(escape));

  // Both refusals log the same status, whether the combination is held elsewhere or by this
  // process.
  EXPECT_THAT(log.records(), ElementsAre(appError("Could not register hot key, it may be taken: -9878"),
                                         appError("Could not register hot key, it may be taken: -9878")));
}

TEST(CarbonHotKey, AHandlerThatCannotBeInstalledKeepsTheNewCallback) {
  FakeGlobalHotKeys desktop;
  desktop.failNextHandlerInstall(-108);
  LogCapture log;
  int fired = 0;
  CarbonHotKey hotKey(1, desktop);
  // Unlike a refused combination, a failed handler install leaves the callback stored, so the
  // direct dispatch below runs it although no combination is registered.
  EXPECT_FALSE(hotKey.registerHotKey(49, 6400, [&] { ++fired; }));
  EXPECT_TRUE(desktop.registered().empty());
  hotKey.dispatch({CarbonHotKey::signature, 1});
  EXPECT_EQ(fired, 1);
  EXPECT_THAT(log.records(), ElementsAre(appError("Could not install hot key handler: -108")));

  // Unregistering what was never registered only drops the callback.
  hotKey.unregister();
  hotKey.dispatch({CarbonHotKey::signature, 1});
  EXPECT_EQ(fired, 1);
}

TEST(CarbonHotKey, DestroyingItReleasesTheKeyAndItsHandler) {
  FakeGlobalHotKeys desktop;
  // Held by pointer so that it can be destroyed while the desktop is still there to be inspected.
  auto hotKey = std::make_unique<CarbonHotKey>(1, desktop);
  ASSERT_TRUE(hotKey->registerHotKey(49, 6400, [] {}));
  hotKey.reset();
  EXPECT_TRUE(desktop.registered().empty());
  EXPECT_EQ(desktop.handlerCount(), 0u);
  // A handler left in the chain would be called here with an object that no longer exists.
  EXPECT_EQ(desktop.dispatch({CarbonHotKey::signature, 1}), Status::eventNotHandled);
}

TEST(CarbonHotKey, ACallbackMayUnregisterItsOwnKey) {
  FakeGlobalHotKeys desktop;
  CarbonHotKey hotKey(2, desktop);
  int fired = 0;
  // Unregistering drops the stored callback while that same callback is running, so dispatch must
  // not depend on the stored copy during the call. The press still answers noError.
  ASSERT_TRUE(hotKey.registerHotKey(53, 0, [&] {
    ++fired;
    hotKey.unregister();
  }));
  EXPECT_EQ(desktop.press(escape), Status::noError);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(hotKey.isRegistered());
}

TEST(HotKeyMonitors, FireTheirCallbacksAndTheCancelKeyLogsFirst) {
  FakeGlobalHotKeys desktop;
  HotKeyMonitor shortcut(desktop);
  EscapeMonitor cancel(desktop);
  // The identifiers have to differ, because dispatch tells the two keys apart by nothing else.
  EXPECT_EQ(shortcut.hotKey.identifier(), 1u);
  EXPECT_EQ(cancel.hotKey.identifier(), 2u);
  shortcut.handleFire();  // nothing set: nothing happens
  int fired = 0;
  shortcut.onFire = [&] { ++fired; };
  shortcut.handleFire();
  EXPECT_EQ(fired, 1);

  LogCapture log;
  std::size_t linesBeforeCancel = 0;
  // Takes the message count from inside the callback: 1 means the log line was written before the
  // callback ran.
  cancel.onPress = [&] { linesBeforeCancel = log.messages().size(); };
  cancel.handlePress();
  EXPECT_THAT(log.messages(), ElementsAre("Cancel key pressed"));
  EXPECT_EQ(linesBeforeCancel, 1u);
  cancel.onPress = nullptr;
  // Without a callback the press is still logged, which makes the second message.
  cancel.handlePress();
  EXPECT_EQ(log.messages().size(), 2u);
}

}  // namespace
}  // namespace quellmar
