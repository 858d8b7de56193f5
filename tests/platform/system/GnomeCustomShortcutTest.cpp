#include <gmock/gmock.h>
#include <gtest/gtest.h>

// GIO before Qt, whose "signals" keyword GIO's headers use as a name.
#include <gio/gio.h>

#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "platform/input/linux/GnomeCustomShortcut.h"
#include "support/CommandOutput.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using testing::commandOutput;
namespace M = CarbonModifier;

constexpr std::uint32_t space = 49;
constexpr std::uint32_t keyG = 5;
constexpr HotKeyId correction{1, 1};
const std::string mediaKeys = GnomeCustomShortcut::mediaKeysSchema;
const std::string ours = std::string(GnomeCustomShortcut::customSchema) + ":" + GnomeCustomShortcut::path;
// A shortcut the user made in GNOME's settings before.
const std::string theirs = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

// What another program (the settings daemon, GNOME's settings) reads:
// `gsettings get`, in a process of its own on the same settings file.
std::string stored(const std::string& schema, const std::string& key) {
  auto value = commandOutput("gsettings get " + schema + " " + key + " 2>&1");
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// A user of their own whose GNOME settings are a key file (GLib reads the
// backend and the folder once per process: ctest runs each test alone).
class GnomeCustomShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (stored(mediaKeys, "custom-keybindings").starts_with("No such schema"))
      GTEST_SKIP() << "GNOME's settings daemon schemas are not installed";
    commandOutput("gsettings set " + mediaKeys + " custom-keybindings \"['" + theirs + "']\"");
  }

  std::unique_ptr<GnomeCustomShortcut> make() {
    auto made = GnomeCustomShortcut::create(keyboard, "quellmar --correct");
    EXPECT_TRUE(made);
    return made;
  }

  TemporaryFolder home;
  ScopedEnvironment config{"XDG_CONFIG_HOME", home.path().string()};
  ScopedEnvironment backend{"GSETTINGS_BACKEND", "keyfile"};
  FakeKeyboardMap keyboard{[] {
    auto layout = FakeKeyboardMap::qwerty();
    layout[space] = " ";
    return layout;
  }()};
};

TEST_F(GnomeCustomShortcutTest, AddingListsItBesideTheUsersOwnWithTheShortcutHeld) {
  auto shortcut = make();
  ASSERT_TRUE(shortcut);
  ASSERT_TRUE(shortcut->registerHotKey(space, M::control | M::option | M::command, correction));
  // Holding the shortcut writes nothing until the user asks for it.
  EXPECT_FALSE(shortcut->isAdded().get());
  EXPECT_EQ(stored(mediaKeys, "custom-keybindings"), "['" + theirs + "']");
  EXPECT_EQ(stored(ours, "binding"), "''");

  ASSERT_TRUE(shortcut->add());
  EXPECT_TRUE(shortcut->isAdded().get());
  EXPECT_EQ(stored(mediaKeys, "custom-keybindings"), "['" + theirs + "', '" + GnomeCustomShortcut::path + "']");
  EXPECT_EQ(stored(ours, "command"), "'quellmar --correct'");
  EXPECT_EQ(stored(ours, "binding"), "'<Control><Alt><Super>space'");
  EXPECT_EQ(stored(ours, "name"), "'Quellmar: correct the text field'");
  // Added twice, listed once.
  ASSERT_TRUE(shortcut->add());
  EXPECT_EQ(stored(mediaKeys, "custom-keybindings"), "['" + theirs + "', '" + GnomeCustomShortcut::path + "']");
}

TEST_F(GnomeCustomShortcutTest, OnceAddedTheBindingFollowsTheShortcutAndIsClearedWhenLetGo) {
  auto shortcut = make();
  ASSERT_TRUE(shortcut);
  ASSERT_TRUE(shortcut->add());
  // Added while no shortcut is held: listed, with no key.
  EXPECT_EQ(stored(ours, "binding"), "''");

  const auto first = shortcut->registerHotKey(space, M::control | M::option | M::command, correction);
  ASSERT_TRUE(first);
  EXPECT_EQ(stored(ours, "binding"), "'<Control><Alt><Super>space'");
  shortcut->unregisterHotKey(*first);
  EXPECT_EQ(stored(ours, "binding"), "''");
  ASSERT_TRUE(shortcut->registerHotKey(keyG, M::control | M::shift, correction));
  EXPECT_EQ(stored(ours, "binding"), "'<Control><Shift>g'");

  // A later start finds it added.
  shortcut.reset();
  auto again = make();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isAdded().get());
}

TEST_F(GnomeCustomShortcutTest, RemovingTakesOnlyOursAway) {
  auto shortcut = make();
  ASSERT_TRUE(shortcut);
  const auto held = shortcut->registerHotKey(space, M::control | M::option, correction);
  ASSERT_TRUE(held);
  ASSERT_TRUE(shortcut->add());
  ASSERT_TRUE(shortcut->remove());
  EXPECT_FALSE(shortcut->isAdded().get());
  EXPECT_EQ(stored(mediaKeys, "custom-keybindings"), "['" + theirs + "']");
  EXPECT_EQ(stored(ours, "command"), "''");
  EXPECT_EQ(stored(ours, "binding"), "''");
  // A shortcut held afterwards stays out of GNOME's settings.
  shortcut->unregisterHotKey(*held);
  ASSERT_TRUE(shortcut->registerHotKey(keyG, M::control, correction));
  EXPECT_EQ(stored(ours, "binding"), "''");
  EXPECT_EQ(stored(mediaKeys, "custom-keybindings"), "['" + theirs + "']");
}

TEST_F(GnomeCustomShortcutTest, ServesOnlyTheCorrectionShortcut) {
  auto shortcut = make();
  ASSERT_TRUE(shortcut);
  ASSERT_TRUE(shortcut->add());
  const struct {
    std::uint32_t key;
    HotKeyId id;
    HotKeyStatus refusal;
  } cases[] = {
      // The cancel key is the Shell extension's.
      {53, {1, 2}, HotKeyStatusCode::hotKeyInvalid},
      // A key this keyboard does not have.
      {96, correction, HotKeyStatusCode::hotKeyInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcut->registerHotKey(c.key, 0, c.id).error(), c.refusal);
  EXPECT_EQ(stored(ours, "binding"), "''");
}

}  // namespace
}  // namespace quellmar::platform
