/*
 * Exercises the X11 adapter on a live display: the keymap, grabbed shortcuts, raw modifier events
 * and typed chords. xdotool and setxkbmap act as the user, their effects come back through the X
 * connection that Qt's event loop reads, and callbacks count what arrived. A second X client
 * probes grabs from outside, since a grab it is refused is one that somebody holds. Layout, locks
 * and held keys live in the server and outlast a test, so whatever a test changes there has to be
 * put back.
 */
#include "platform/input/linux/X11Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DesktopDriver.h"
#include "desktop/CarbonHotKey.h"
#include "desktop/KeyNames.h"
#include "desktop/ModifierTapMonitor.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/VirtualKeyTable.h"
#include "platform/log/fake/LogCapture.h"
#include "support/FieldHost.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <QProcess>

#include <fstream>
#include <iterator>

namespace quellmar {
namespace {

using namespace std::chrono_literals;
namespace CarbonModifier = platform::CarbonModifier;
namespace EventFlag = platform::EventFlag;
using platform::InputUnavailableReason;
using platform::RawEventKind;
using platform::X11Input;
using ::testing::ElementsAre;

// The event loop has to exist before the adapter, which reads its connection from it. A failure is
// reported and gives null, so each caller asserts on the result first.
std::unique_ptr<X11Input> connect() {
  ensureEventLoop();
  auto input = X11Input::create();
  EXPECT_TRUE(input) << (input ? "" : input.error().description());
  return input ? std::move(*input) : nullptr;
}

// Returns when the tool has ended. The event loop turns meanwhile, which is why some tests check
// their counters straight after a call without waiting again.
void xdotool(std::vector<std::string> arguments) { runTool("xdotool", arguments); }

// Puts the US layout back, whatever a test switched to.
struct UsLayoutAfterwards {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early. Loading a
  // layout replaces the server's whole keymap, so it undoes xmodmap changes too.
  ~UsLayoutAfterwards() { runTool("setxkbmap", {"-layout", "us", "-option", ""}); }
};

TEST(X11Input, RefusesSessionsItCannotServe) {
  struct Case {
    std::optional<std::string> display, wayland;
    InputUnavailableReason reason;
  };
  // The second case has a DISPLAY as well, as sessions with XWayland do, and must still be refused
  // because of Wayland. The third names a display where no server listens, so the connection
  // itself fails.
  for (const Case& c : {Case{std::nullopt, std::nullopt, InputUnavailableReason::noDisplay},
                        Case{":0", "wayland-0", InputUnavailableReason::wayland},
                        Case{":99999", std::nullopt, InputUnavailableReason::connectionFailed}}) {
    ScopedEnvironment display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland);
    const auto input = X11Input::create();
    ASSERT_FALSE(input);
    EXPECT_EQ(input.error().kind(), c.reason) << input.error().description();
  }
}

// The display server goes away under a running app (a crashed session):
// everything stops, said once, and nothing is left to crash on.
TEST(X11Input, ALostDisplayEndsTheMonitorsAndIsLogged) {
  ensureEventLoop();
  QProcess server;
  // With -displayfd the server picks a free display number and writes it to the given descriptor,
  // here standard output, so it cannot collide with the display the other tests use.
  server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24", "+extension", "XTEST"});
  std::string number;
  ASSERT_TRUE(pumpUntil([&] {
    // The number may arrive in pieces, so output is collected until the newline: "1" and then
    // "02\n" give display ":102".
    number += server.readAllStandardOutput().toStdString();
    return number.find('\n') != std::string::npos;
  }, 10s)) << "the private X server did not start";
  // Set before create(), so this adapter connects to the private server and killing that leaves
  // the shared display alone.
  ScopedEnvironment display("DISPLAY", ":" + number.substr(0, number.find('\n')));
  auto created = X11Input::create();
  ASSERT_TRUE(created) << created.error().description();
  auto& input = **created;
  CarbonHotKey hotKey(1, input.hotKeys());
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [] {}));
  ModifierTapMonitor detector(input.rawMonitor());
  detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
  detector.addMonitors(maskOf(RawEventKind::mouseDown), detector.interruptionHandler());
  ASSERT_EQ(detector.monitors().size(), 2u);

  // Capturing starts after the setup, so the list holds just what is logged from the loss on.
  platform::LogCapture log;
  server.kill();
  ASSERT_TRUE(server.waitForFinished(5000));
  ASSERT_TRUE(pumpUntil([&] { return !input.isConnected(); }));
  EXPECT_THAT(log.messages(), ElementsAre("Lost the X display: the shortcut and the double tap stop working"));
  // With the display gone, each request has to answer with a failure instead of waiting for a
  // reply that cannot come.
  CarbonHotKey cancel(2, input.hotKeys());
  EXPECT_FALSE(cancel.registerHotKey(53, 0, [] {}));
  EXPECT_FALSE(input.rawMonitor().addMonitor(maskOf(RawEventKind::flagsChanged), [](const auto&) {}));
  EXPECT_FALSE(input.syntheticKeys().press({U'a', CarbonModifier::control}));
  // The detector and the hot key were built on parts of the input, and their destructors run after
  // this reset. They are therefore stopped and unregistered while the input still exists.
  detector.stop();
  hotKey.unregister();
  created->reset();
}

TEST(X11KeyboardMap, EveryVirtualKeyCodeNamesAKeyOfThisKeymap) {
  const auto input = connect();
  ASSERT_TRUE(input);
  OtherClient other;
  // A round trip: the code gives an XKB key name, the other client finds that name's keycode in
  // the server's keymap, and the adapter must turn the keycode back into the same code. Codes
  // without a name are skipped.
  for (std::uint32_t code = 0; code < 128; ++code) {
    const auto name = platform::xkbKeyName(code);
    if (!name) continue;
    const xcb_keycode_t keycode = other.keycodeOf(std::string(*name));
    // X keycodes start at 8, so 0 can only mean that the keymap has no key of this name.
    ASSERT_NE(keycode, 0) << *name;
    EXPECT_EQ(input->keyboard().virtualKeyCode(keycode), code) << *name;
  }
  // Print Screen has no virtual key code. The answer must be empty and not 0, because 0 is a real
  // key, the one that types A on the US layout.
  EXPECT_EQ(input->keyboard().virtualKeyCode(other.keycodeOf("PRSC")), std::nullopt);
}

TEST(X11KeyboardMap, NamesKeysAfterTheCurrentLayoutAndGroup) {
  const auto input = connect();
  ASSERT_TRUE(input);
  UsLayoutAfterwards restore;
  auto& keyboard = input->keyboard();
  // One switch may be announced more than once, so the test only asks whether the count grew.
  int changes = 0;
  const auto watch = keyboard.observeLayoutChanges([&] { ++changes; });
  EXPECT_EQ(keyName(0, &keyboard), "A");
  EXPECT_EQ(keyName(76, &keyboard), "Key 76") << "keypad Enter types a control character";
  EXPECT_EQ(shortcutDisplayString({12, CarbonModifier::command}, &keyboard), "Super+Q");

  runTool("setxkbmap", {"-layout", "fr"});
  ASSERT_TRUE(pumpUntil([&] { return changes > 0; }));
  // The codes stay and the letters move: on the French layout position 0 types Q and position 12
  // types A.
  EXPECT_EQ(keyName(0, &keyboard), "Q");
  EXPECT_EQ(keyName(12, &keyboard), "A");
  EXPECT_EQ(keyName(33, &keyboard), "^") << "a dead key shows its spacing accent";
  // This key types a small é without Shift; the name shows it as a capital.
  EXPECT_EQ(keyName(19, &keyboard), "É");

  runTool("setxkbmap", {"-layout", "us,ru"});
  // Waits for the name itself, because `changes` is already above zero from the French layout.
  ASSERT_TRUE(pumpUntil([&] { return keyName(0, &keyboard) == "A"; }));
  const int before = changes;
  OtherClient switcher;
  // Group 1 is the Russian half of "us,ru". No new keymap is loaded, only the active group moves,
  // and observers must hear of that too.
  switcher.lockGroup(1);
  EXPECT_TRUE(pumpUntil([&] { return keyName(0, &keyboard) == "Ф"; })) << keyName(0, &keyboard);
  EXPECT_GT(changes, before);
  // Back to the first group, so the lock does not outlive the test.
  switcher.lockGroup(0);
  EXPECT_TRUE(pumpUntil([&] { return keyName(0, &keyboard) == "A"; }));
}

struct ShortcutCase {
  std::string name;
  // Commands run ahead of the press. The locks they toggle stay on for the cases that follow.
  std::vector<std::vector<std::string>> before;
  std::vector<std::string> keys;
};

TEST(X11HotKeys, TheDefaultShortcutFiresOncePerPressWhateverLockIsOn) {
  const auto input = connect();
  ASSERT_TRUE(input);
  CarbonHotKey hotKey(1, input->hotKeys());
  int fired = 0;
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [&] { ++fired; }));
  // The order of the rows matters. Num Lock comes on in the second and Caps Lock in the third, the
  // fourth holds the keys with both still on, and the last switches both off, leaving the keyboard
  // as it was. Holding for a second brings in auto-repeat, which must not count as more presses.
  const std::vector<ShortcutCase> cases{
      {"plain", {}, {"key", "ctrl+alt+super+space"}},
      {"Num Lock on", {{"key", "Num_Lock"}}, {"key", "ctrl+alt+super+space"}},
      {"Caps Lock on too", {{"key", "Caps_Lock"}}, {"key", "ctrl+alt+super+space"}},
      {"held a second", {}, {"keydown", "ctrl+alt+super+space", "sleep", "1", "keyup", "ctrl+alt+super+space"}},
      {"locks off again", {{"key", "Num_Lock"}, {"key", "Caps_Lock"}}, {"key", "super+ctrl+alt+space"}},
  };
  // The counter is cleared after the preparing steps, and the short pump afterwards gives a
  // surplus callback time to show up.
  for (const auto& c : cases) {
    for (const auto& step : c.before) xdotool(step);
    fired = 0;
    xdotool(c.keys);
    pumpFor(100ms);
    EXPECT_EQ(fired, 1) << c.name;
  }
  fired = 0;
  xdotool({"key", "ctrl+super+space"});
  EXPECT_EQ(fired, 0) << "another combination of the same key";
}

TEST(X11HotKeys, ACombinationAnotherClientHoldsIsRefused) {
  const auto input = connect();
  ASSERT_TRUE(input);
  OtherClient other;
  // Super is the fourth modifier on the default keymap.
  ASSERT_TRUE(other.grabKey(other.keycodeOf("SPCE"), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
  platform::LogCapture log;
  CarbonHotKey hotKey(1, input->hotKeys());
  // The other client asked for this one mask without any lock bit. That single conflict has to
  // refuse the whole registration.
  EXPECT_FALSE(hotKey.registerHotKey(49, 6400, [] {}));
  EXPECT_THAT(log.messages(), ElementsAre("Could not register hot key, it may be taken: -9878"));
  // Nothing of ours is left: the other client's grab still works, and its
  // variants with a lock on are free again.
  CarbonHotKey another(1, input->hotKeys());
  // Adding Shift makes a combination the other client does not hold, so a refusal before must not
  // spoil later registrations.
  EXPECT_TRUE(another.registerHotKey(49, 6400 | CarbonModifier::shift, [] {}));
}

// Escape, the cancel key, reaches a focused GTK 3 field except while a
// correction holds it.
TEST(X11HotKeys, TheCancelKeyIsTakenOnlyWhileRegistered) {
  const auto input = connect();
  ASSERT_TRUE(input);
  TemporaryFolder folder;
  // The GTK program writes each key it receives to this file as a line such as "key Escape".
  const auto keys = (folder.path() / "keys").string();
  auto field = quellmar::testing::DesktopProcess::start({QUELLMAR_EVENT_HOST_GTK3, keys});
  ASSERT_TRUE(field) << field.error();
  // Reads the whole file again on each call, because the other process keeps adding to it.
  const auto escapes = [&] {
    std::ifstream log(keys);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line == "key Escape";
    return count;
  };
  CarbonHotKey cancel(2, input->hotKeys());
  int pressed = 0;
  ASSERT_TRUE(cancel.registerHotKey(53, 0, [&] { ++pressed; }));
  xdotool({"key", "Escape"});
  EXPECT_EQ(pressed, 1);
  // Gives the zero below its meaning. The x is typed after Escape and keys arrive in order, so
  // once "key x" is in the file an Escape that had got through would be there as well.
  xdotool({"type", "x"});
  ASSERT_TRUE(pumpUntil([&] {
    std::ifstream log(keys);
    return std::string(std::istreambuf_iterator<char>(log), {}).find("key x") != std::string::npos;
  })) << "the field never had the keyboard";
  EXPECT_EQ(escapes(), 0);

  cancel.unregister();
  xdotool({"key", "Escape"});
  // The field is a separate process and writes in its own time, so its line is waited for.
  EXPECT_TRUE(pumpUntil([&] { return escapes() == 1; }));
  EXPECT_EQ(pressed, 1);
}

// Another program moves Super to another modifier: the shortcut is taken
// again with the new mask, and the old one is let go.
TEST(X11HotKeys, FollowsSuperWhenTheModifierMapMovesIt) {
  const auto input = connect();
  ASSERT_TRUE(input);
  UsLayoutAfterwards restore;
  CarbonHotKey hotKey(1, input->hotKeys());
  int fired = 0;
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [&] { ++fired; }));
  // Takes both Super keys off Mod4 and puts them on Mod3. The keys keep their meaning; only the
  // bit they set in an event's state changes.
  runTool("xmodmap", {"-e", "remove mod4 = Super_L Super_R", "-e", "add mod3 = Super_L Super_R"});
  pumpFor(200ms);
  OtherClient other;
  const xcb_keycode_t space = other.keycodeOf("SPCE");
  // The two attempts look at our grabs from outside: refused on Mod3 means the new mask is held,
  // granted on Mod4 means the old one was released. The Mod4 grab the other client now has does
  // not catch the next press, where Super sets Mod3.
  EXPECT_FALSE(other.grabKey(space, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_3)) << "not taken anew";
  EXPECT_TRUE(other.grabKey(space, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4)) << "the old mask is kept";
  xdotool({"key", "ctrl+alt+super+space"});
  EXPECT_EQ(fired, 1);
}

TEST(X11HotKeys, KeysArePositionalOnEveryLayout) {
  const auto input = connect();
  ASSERT_TRUE(input);
  UsLayoutAfterwards restore;
  CarbonHotKey hotKey(1, input->hotKeys());
  int fired = 0;
  // Super and the key right of Caps Lock: A in the US layout, Q in the French.
  ASSERT_TRUE(hotKey.registerHotKey(0, CarbonModifier::command, [&] { ++fired; }));
  runTool("setxkbmap", {"-layout", "fr"});
  pumpFor(200ms);
  // xdotool looks a key up by what it types. On the French layout q sits at position 0, the
  // registered one, while a sits at position 12 and must not fire.
  xdotool({"key", "super+q"});
  EXPECT_EQ(fired, 1);
  xdotool({"key", "super+a"});
  EXPECT_EQ(fired, 1);
}

// The double tap on real raw events, as xdotool types them.
struct TapScript {
  std::string name;
  // One xdotool run with its pauses inside, so starting a process never adds time between two
  // taps.
  std::vector<std::string> keys;
  int fires;
};

// Runs each script with a detector of `modifier` armed and checks its fires.
void expectDoubleTaps(X11Input& input, TapModifier modifier, const std::vector<TapScript>& scripts) {
  // One detector serves all the scripts, so whatever a script leaves half done meets the next one.
  ModifierTapMonitor detector(input.rawMonitor());
  detector.setModifier(modifier);
  detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
  // Only modifier changes and mouse buttons are monitored here. Ordinary keys have no monitor, yet
  // the scripts expect Ctrl+C to spoil a tap.
  detector.addMonitors(maskOf(RawEventKind::mouseDown), detector.interruptionHandler());
  ASSERT_EQ(detector.monitors().size(), 2u);
  int fires = 0;
  detector.onDoubleTap = [&] { ++fires; };
  for (const auto& script : scripts) {
    fires = 0;
    xdotool(script.keys);
    // Separates the scripts by more than the gap.
    xdotool({"sleep", "0.45"});
    EXPECT_EQ(fires, script.fires) << script.name;
  }
}

TEST(X11RawMonitor, DoubleTapsOfControlSkipCopyPasteAndControlClicks) {
  const auto input = connect();
  ASSERT_TRUE(input);
  // Two clean taps fire once, with either Ctrl key. A key or click while Ctrl is down spoils that
  // press as a tap, whether it is the first or the second of the pair, and taps of another
  // modifier do not count.
  expectDoubleTaps(
      *input, TapModifier::control,
      {
          {"tap 50 ms, gap 150 ms",
           {"keydown", "ctrl", "sleep", "0.05", "keyup", "ctrl", "sleep", "0.15", "keydown", "ctrl", "sleep", "0.05",
            "keyup", "ctrl"},
           1},
          {"right Ctrl", {"keydown", "Control_R", "keyup", "Control_R", "keydown", "Control_R", "keyup", "Control_R"}, 1},
          {"Ctrl+C, then a tap",
           {"keydown", "ctrl", "key", "c", "keyup", "ctrl", "sleep", "0.1", "keydown", "ctrl", "keyup", "ctrl"},
           0},
          {"a tap, then Ctrl+V",
           {"keydown", "ctrl", "keyup", "ctrl", "sleep", "0.1", "keydown", "ctrl", "key", "v", "keyup", "ctrl"},
           0},
          {"Ctrl+C then Ctrl+V", {"key", "ctrl+c", "key", "ctrl+v"}, 0},
          {"a Ctrl-click, then a tap",
           {"keydown", "ctrl", "click", "1", "keyup", "ctrl", "sleep", "0.1", "keydown", "ctrl", "keyup", "ctrl"},
           0},
          {"a tap, then a Ctrl-click",
           {"keydown", "ctrl", "keyup", "ctrl", "keydown", "ctrl", "click", "1", "keyup", "ctrl"},
           0},
          {"Super taps", {"keydown", "super", "keyup", "super", "keydown", "super", "keyup", "super"}, 0},
      });
}

TEST(X11RawMonitor, DoubleTapsOfSuper) {
  const auto input = connect();
  ASSERT_TRUE(input);
  // Button 1 between the taps breaks the pair, while button 4, which X uses for the wheel, does
  // not. A press of 500 ms is too long for a tap, and Shift pressed during the first tap spoils
  // it.
  expectDoubleTaps(
      *input, TapModifier::command,
      {
          {"tap 50 ms, gap 150 ms",
           {"keydown", "super", "sleep", "0.05", "keyup", "super", "sleep", "0.15", "keydown", "super", "sleep", "0.05",
            "keyup", "super"},
           1},
          {"right Super",
           {"keydown", "Super_R", "sleep", "0.05", "keyup", "Super_R", "sleep", "0.1", "keydown", "Super_R", "keyup",
            "Super_R"},
           1},
          {"a 500 ms hold",
           {"keydown", "super", "sleep", "0.5", "keyup", "super", "sleep", "0.1", "keydown", "super", "keyup", "super"},
           0},
          {"Super+C",
           {"keydown", "super", "key", "c", "keyup", "super", "sleep", "0.1", "keydown", "super", "keyup", "super"},
           0},
          {"a click between", {"keydown", "super", "keyup", "super", "click", "1", "keydown", "super", "keyup", "super"}, 0},
          {"the wheel between",
           {"keydown", "super", "keyup", "super", "click", "4", "keydown", "super", "keyup", "super"},
           1},
          {"with Shift",
           {"keydown", "super", "keydown", "shift", "keyup", "shift", "keyup", "super", "keydown", "super", "keyup",
            "super"},
           0},
      });

  ModifierTapMonitor detector(input->rawMonitor());
  detector.setModifier(TapModifier::command);
  detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
  int fires = 0;
  detector.onDoubleTap = [&] { ++fires; };
  OtherClient locker;
  // The sequence below would fire on a free keyboard. Without a successful grab, the zero would
  // prove nothing about a locked screen.
  ASSERT_TRUE(locker.grabKeyboard());
  xdotool({"keydown", "super", "keyup", "super", "keydown", "super", "keyup", "super"});
  EXPECT_EQ(fires, 0) << "another client holds the keyboard";
  locker.ungrabKeyboard();
}

TEST(X11Input, ADoubleTapRightAfterTheShortcutIsADoubleTap) {
  const auto input = connect();
  ASSERT_TRUE(input);
  CarbonHotKey hotKey(1, input->hotKeys());
  int shortcuts = 0;
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [&] { ++shortcuts; }));
  ModifierTapMonitor detector(input->rawMonitor());
  // No modifier is set, so the test relies on the detector watching Super by default.
  detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
  int taps = 0;
  detector.onDoubleTap = [&] { ++taps; };
  // The modifiers go up before Space, inside the shortcut's grab, when the
  // server sends this client no raw events.
  xdotool({"keydown", "ctrl+alt+super+space", "keyup", "ctrl", "keyup", "alt", "keyup", "super", "sleep", "0.2",
           "keyup", "space"});
  EXPECT_EQ(shortcuts, 1);
  // The pause outlasts the tap gap, so the Super press of the shortcut cannot serve as the first
  // tap. Both taps have to come from this line.
  xdotool({"sleep", "0.45", "key", "--delay", "100", "super", "super"});
  EXPECT_EQ(taps, 1) << "the modifiers of the shortcut still count as held";
}

TEST(X11HotKeys, TheShortcutFiresOnceItsKeyIsReleased) {
  const auto input = connect();
  ASSERT_TRUE(input);
  CarbonHotKey hotKey(1, input->hotKeys());
  int fired = 0;
  ASSERT_TRUE(hotKey.registerHotKey(49, 6400, [&] { ++fired; }));
  xdotool({"keydown", "ctrl+alt+super+space"});
  // Time for a callback on the press, if there were one. The shortcut has to wait for the release,
  // when the grab is over.
  pumpFor(200ms);
  EXPECT_EQ(fired, 0) << "fired inside the grab, where the focused field reads as unfocused";
  xdotool({"keyup", "ctrl+alt+super+space"});
  EXPECT_TRUE(pumpUntil([&] { return fired == 1; }));
}

TEST(X11RawMonitor, CountsKeysAndFlagsModifiersHeldBeforeArming) {
  const auto input = connect();
  ASSERT_TRUE(input);
  auto& raw = input->rawMonitor();
  // Shift goes down before the monitor exists, so no event can tell the monitor about it; it has
  // to be read from the server's state.
  xdotool({"keydown", "shift"});
  std::vector<platform::RawInputEvent> events;
  const auto monitor = raw.addMonitor(maskOf(RawEventKind::flagsChanged) | maskOf(RawEventKind::mouseDown),
                                      [&](const platform::RawInputEvent& event) { events.push_back(event); });
  ASSERT_TRUE(monitor);
  // Only the difference counts, so earlier typing does not matter. The letters a and b add 2, and
  // the presses of Ctrl and AltGr add nothing.
  const std::uint32_t keys = raw.keyDownCount();
  xdotool({"keydown", "ctrl", "keydown", "ISO_Level3_Shift", "keyup", "ISO_Level3_Shift", "keyup", "ctrl", "keyup",
           "shift", "type", "ab"});
  EXPECT_EQ(raw.keyDownCount(), keys + 2);
  std::vector<std::uint32_t> flags;
  for (const auto& event : events) flags.push_back(event.flags);
  // AltGr shows no flag of its own; Shift, held before, shows with Control.
  constexpr std::uint32_t shiftControl = EventFlag::shift | EventFlag::control;
  // The five events in order: Ctrl down, AltGr down, AltGr up, Ctrl up, Shift up. The two AltGr
  // events repeat the flags before them, and typing the letters adds no event.
  EXPECT_THAT(flags, ElementsAre(shiftControl, shiftControl, shiftControl, EventFlag::shift, 0u));
  for (std::size_t i = 1; i < events.size(); ++i)
    EXPECT_GE(platform::elapsed(events[i - 1].time, events[i].time).count(), 0) << "server times in order";
  // The callback writes to the local `events`, so the monitor must be gone before that vector is.
  raw.removeMonitor(*monitor);
}

TEST(X11SyntheticKeys, ChordsArriveAsAskedWhateverTheUserHolds) {
  const auto input = connect();
  ASSERT_TRUE(input);
  UsLayoutAfterwards restore;
  OtherClient field;
  field.showFocusedWindow();
  // XKB names for positions, the V and A keys of the US layout. They stay the same keycodes when
  // the layout changes.
  const xcb_keycode_t v = field.keycodeOf("AB04"), a = field.keycodeOf("AC01");
  auto& keys = input->syntheticKeys();

  ASSERT_TRUE(keys.press({U'a', CarbonModifier::control}));
  ASSERT_TRUE(keys.press({U'v', CarbonModifier::control | CarbonModifier::shift}));
  // The user still holds Alt from the shortcut: it is let go, not pressed again.
  xdotool({"keydown", "alt"});
  ASSERT_TRUE(keys.press({U'v', CarbonModifier::control}));
  pumpFor(50ms);
  // With the Russian group active, Ctrl+V is the key that types v in the US group.
  runTool("setxkbmap", {"-layout", "ru,us"});
  // Lets the adapter read the new keymap first; it has to find v in the second group while the
  // Russian one is active.
  pumpFor(200ms);
  ASSERT_TRUE(keys.press({U'v', CarbonModifier::control}));
  // No key in either layout types this character, so the call must fail instead of sending some
  // other key.
  EXPECT_EQ(keys.press({U'\u4E00', 0}).error(), platform::SyntheticKeyError::noKeyForCharacter);

  std::vector<std::pair<xcb_keycode_t, std::uint16_t>> chords;
  // Lock bits and the active group also appear in the state and are masked out. Alt and Super stay
  // in, so a modifier leaking into a chord would show.
  const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
  // The window also records the modifier presses, so only the two letter keys are kept.
  for (const auto& press : field.takePresses())
    if (press.keycode == v || press.keycode == a) chords.emplace_back(press.keycode, press.state & relevant);
  // The third chord was sent with Alt held and must show Control alone; the fourth must use the
  // same V key although the Russian group was active.
  EXPECT_THAT(chords, ElementsAre(std::pair{a, XCB_MOD_MASK_CONTROL}, std::pair{v, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT},
                                  std::pair{v, XCB_MOD_MASK_CONTROL}, std::pair{v, XCB_MOD_MASK_CONTROL}));
  // xdotool left Alt down in the server, where it would spoil the tests that follow.
  xdotool({"keyup", "alt"});
}

}  // namespace
}  // namespace quellmar
