#include "platform/input/linux/KGlobalAccelHotKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>

#include "DesktopDriver.h"
#include "desktop/CarbonHotKey.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/linux/X11Input.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
namespace M = platform::CarbonModifier;
namespace HotKeyStatusCode = platform::HotKeyStatusCode;
using platform::KGlobalAccelHotKeys;

// Key positions in Carbon's numbering, not characters.
constexpr std::uint32_t space = 49;
constexpr std::uint32_t escape = 53;
constexpr std::uint32_t keyG = 5;

bool serviceRuns() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel"));
}

// KDE's global shortcuts service on the session's bus and X display, with
// settings of its own; stopped at the end.
class KGlobalAccelHotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEventLoop();
    // Starting from the inherited environment keeps the display and the session bus address, so
    // the service meets the tests there; just two variables are replaced.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path().string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    service.setProcessEnvironment(environment);
    service.setProcessChannelMode(QProcess::ForwardedChannels);
    service.start(QStringLiteral("kglobalaccel5"), {});
    ASSERT_TRUE(service.waitForStarted()) << "kglobalaccel5 is not installed";
    // A started process has not yet claimed its bus name, so the adapter is made only after the
    // name shows up.
    ASSERT_TRUE(pumpUntil(serviceRuns, 10s)) << "kglobalaccel5 never took its bus name";
    auto input = platform::X11Input::create();
    ASSERT_TRUE(input) << input.error().description();
    x11 = std::move(*input);
    hotKeys = make("dev.kestrov.quellmar");
  }
  void TearDown() override {
    // The adapter goes first, while the service still runs and the keyboard it was given still
    // exists.
    hotKeys.reset();
    service.terminate();
    service.waitForFinished();
    // Waits for the name to disappear, or the next SetUp could take the old service for its own.
    pumpUntil([] { return !serviceRuns(); });
  }

  // Reports a failure without ending the test and returns null, so callers assert on the pointer
  // before using it.
  std::unique_ptr<KGlobalAccelHotKeys> make(const std::string& component) {
    auto made = KGlobalAccelHotKeys::create(x11->keyboard(), QDBusConnection::sessionBus(), component);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
  }

  // The keys the service holds for one of our actions.
  QList<int> serviceKeys(const QString& action) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                               QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
    // Only the component and the action are filled in. The component must equal the one SetUp
    // passes to make().
    call << QStringList{QStringLiteral("dev.kestrov.quellmar"), action, QString(), QString()};
    const auto reply = QDBusConnection::sessionBus().call(call);
    return reply.arguments().isEmpty() ? QList<int>{} : qdbus_cast<QList<int>>(reply.arguments().front());
  }

  // Members are destroyed in reverse order, so the settings folder outlasts the process that uses
  // it.
  TemporaryFolder config;
  QProcess service;
  std::unique_ptr<platform::X11Input> x11;
  std::unique_ptr<KGlobalAccelHotKeys> hotKeys;
};

TEST_F(KGlobalAccelHotKeysTest, TheShortcutIsTheServicesAndFiresOncePerPress) {
  ASSERT_TRUE(hotKeys);
  // Hot key id 1 appears in the service as the action "correct", id 2 as "cancel".
  CarbonHotKey shortcut(1, *hotKeys);
  int fired = 0;
  ASSERT_TRUE(shortcut.registerHotKey(space, M::control | M::option | M::command, [&] { ++fired; }));
  // Ctrl, Alt and Meta with Space, in Qt's codes.
  EXPECT_THAT(serviceKeys(QStringLiteral("correct")), ::testing::ElementsAre(0x1C000020));
  runTool("xdotool", {"key", "ctrl+alt+super+space"});
  EXPECT_TRUE(pumpUntil([&] { return fired == 1; }));
  runTool("xdotool", {"key", "ctrl+alt+space"});
  pumpFor(300ms);
  EXPECT_EQ(fired, 1) << "another combination of the same key";
}

// Escape, the cancel key, is grabbed only between registering and letting
// go: then another client can take it.
TEST_F(KGlobalAccelHotKeysTest, TheCancelKeyIsHeldOnlyWhileRegistered) {
  ASSERT_TRUE(hotKeys);
  CarbonHotKey cancel(2, *hotKeys);
  int pressed = 0;
  ASSERT_TRUE(cancel.registerHotKey(escape, 0, [&] { ++pressed; }));
  runTool("xdotool", {"key", "Escape"});
  EXPECT_TRUE(pumpUntil([&] { return pressed == 1; }));
  OtherClient other;
  EXPECT_FALSE(other.grabKey(other.keycodeOf("ESC"), 0)) << "the service does not hold Escape";

  cancel.unregister();
  EXPECT_TRUE(serviceKeys(QStringLiteral("cancel")).isEmpty());
  // The grab is let go in another process, so the attempt is repeated. The one that succeeds
  // leaves Escape with the other client.
  EXPECT_TRUE(pumpUntil([&] { return other.grabKey(other.keycodeOf("ESC"), 0); }, 3s))
      << "Escape is still held after the cancel key was let go";
  runTool("xdotool", {"key", "Escape"});
  pumpFor(300ms);
  EXPECT_EQ(pressed, 1);
}

TEST_F(KGlobalAccelHotKeysTest, AKeyAnotherApplicationHoldsIsRefusedAndStaysTheirs) {
  ASSERT_TRUE(hotKeys);
  auto theirs = make("org.example.other");
  ASSERT_TRUE(theirs);
  int theirPresses = 0;
  CarbonHotKey their(1, *theirs);
  ASSERT_TRUE(their.registerHotKey(keyG, M::control | M::option, [&] { ++theirPresses; }));

  // Asks the adapter directly, because the exact status code matters here.
  EXPECT_EQ(hotKeys->registerHotKey(keyG, M::control | M::option, {1, 1}).error(), HotKeyStatusCode::hotKeyExists);
  EXPECT_TRUE(serviceKeys(QStringLiteral("correct")).isEmpty());
  runTool("xdotool", {"key", "ctrl+alt+g"});
  EXPECT_TRUE(pumpUntil([&] { return theirPresses == 1; }));
}

TEST_F(KGlobalAccelHotKeysTest, NamesKeysWithQtsCodes) {
  // A code is the key's Qt value plus one bit for each modifier. Shift 0x02000000, Control
  // 0x04000000 and G 0x47 add up to 0x06000047; F5 is 0x01000034, and Meta's 0x10000000 makes it
  // 0x11000034.
  const struct {
    std::uint32_t key;
    std::uint32_t modifiers;
    int code;
  } cases[] = {
      {keyG, 0, 0x47},
      {keyG, M::shift | M::control, 0x06000047},
      {escape, 0, 0x01000000},
      {96, M::command, 0x11000034},  // F5
      {43, M::option, 0x0800002c},   // the comma
      {36, 0, 0x01000004},           // Return
      {18, M::control, 0x04000031},  // 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(KGlobalAccelHotKeys::qtKeyCode(x11->keyboard(), c.key, c.modifiers), c.code) << c.key;
}

}  // namespace
}  // namespace quellmar
