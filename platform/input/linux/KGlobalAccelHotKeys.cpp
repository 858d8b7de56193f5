/*
 * Turns key combinations into actions of KDE's shortcut service over D-Bus, and the service's
 * signals back into handler runs. Registering maps the virtual key to a Qt key code, announces the
 * action, asks for the key and checks what the service really gave; only then does the
 * registration join registrations_. That vector is the shared state: it detects duplicates, leads
 * from a pressed action's name to its hot key id, and tells the destructor what to release. The
 * calls block, so the outcome of one step is known before the next begins.
 */
#include "platform/input/linux/KGlobalAccelHotKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <QChar>
#include <QDBusConnectionInterface>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/concurrency/MainThread.h"
#include "platform/input/ModifierBits.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

const QString service = QStringLiteral("org.kde.kglobalaccel");
const QString path = QStringLiteral("/kglobalaccel");
const QString interface = QStringLiteral("org.kde.KGlobalAccel");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");

// setShortcut's flags: the action's key is there now, and it is the one
// given, not one the service saved before.
constexpr uint setPresent = 0x2;
constexpr uint noAutoloading = 0x4;

// Qt's modifier bits and its codes for the keys that type nothing.
constexpr std::array<std::pair<std::uint32_t, int>, 4> qtModifiers{{
    {CarbonModifier::shift, 0x02000000},
    {CarbonModifier::control, 0x04000000},
    {CarbonModifier::option, 0x08000000},
    {CarbonModifier::command, 0x10000000},
}};
// Function keys are consecutive in both numberings, so one base is enough: F5 is 0x01000030 + 4 =
// 0x01000034.
constexpr int qtKeyF1 = 0x01000030;
constexpr std::array<std::pair<xkb_keysym_t, int>, 18> qtSpecialKeys{{
    {XKB_KEY_Escape, 0x01000000},    {XKB_KEY_Tab, 0x01000001},       {XKB_KEY_BackSpace, 0x01000003},
    {XKB_KEY_Return, 0x01000004},    {XKB_KEY_KP_Enter, 0x01000005},  {XKB_KEY_Insert, 0x01000006},
    {XKB_KEY_Delete, 0x01000007},    {XKB_KEY_Pause, 0x01000008},     {XKB_KEY_Print, 0x01000009},
    {XKB_KEY_Home, 0x01000010},      {XKB_KEY_End, 0x01000011},       {XKB_KEY_Left, 0x01000012},
    {XKB_KEY_Up, 0x01000013},        {XKB_KEY_Right, 0x01000014},     {XKB_KEY_Down, 0x01000015},
    {XKB_KEY_Page_Up, 0x01000016},   {XKB_KEY_Page_Down, 0x01000017}, {XKB_KEY_Help, 0x01000058},
}};

std::optional<int> qtKeyOf(xkb_keysym_t keysym) {
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35) return qtKeyF1 + static_cast<int>(keysym - XKB_KEY_F1);
  // Checked before the character conversion, which yields control characters for keys such as Tab
  // and Return, and those are refused below.
  for (const auto& [special, key] : qtSpecialKeys)
    if (special == keysym) return key;
  // A key that types a character is named by that character, in capitals.
  const std::uint32_t character = xkb_keysym_to_utf32(keysym);
  // Zero means the symbol has no character. Control characters, delete and anything beyond one
  // UTF-16 unit are refused too, as QChar holds a single unit. The letter a, 0x61, passes and
  // becomes A, 0x41.
  if (character < 0x20 || character == 0x7f || character > 0xffff) return std::nullopt;
  return static_cast<int>(QChar(static_cast<char16_t>(character)).toUpper().unicode());
}

// The pressed slot finds the registration again by this name, so it has to stay the same for a
// given id.
QString actionName(const HotKeyId& id) {
  switch (id.id) {
    case 1: return QStringLiteral("correct");
    case 2: return QStringLiteral("cancel");
    default: return QStringLiteral("hotkey-%1-%2").arg(id.signature).arg(id.id);
  }
}

// What the system settings show for the action.
QString friendlyName(const HotKeyId& id) {
  switch (id.id) {
    case 1: return QStringLiteral("Correct the text field");
    case 2: return QStringLiteral("Cancel the correction");
    default: return actionName(id);
  }
}

}  // namespace

KGlobalAccelHotKeys::KGlobalAccelHotKeys(const KeyboardMap& keyboard, QDBusConnection bus, QString component)
    : keyboard_(keyboard), bus_(std::move(bus)), component_(std::move(component)) {}

std::expected<std::unique_ptr<KGlobalAccelHotKeys>, std::string> KGlobalAccelHotKeys::create(
    const KeyboardMap& keyboard, QDBusConnection bus, std::string component) {
  assertMainThread();
  if (!bus.isConnected()) return std::unexpected("there is no session bus");
  std::unique_ptr<KGlobalAccelHotKeys> self(
      new KGlobalAccelHotKeys(keyboard, bus, QString::fromStdString(component)));
  // Only a probe: the list itself is unused, but an error or a timeout shows that the service
  // cannot be used.
  const auto answer = self->call(QStringLiteral("allMainComponents"), {});
  if (answer.type() != QDBusMessage::ReplyMessage)
    return std::unexpected("KDE's global shortcuts service did not answer: " + answer.errorMessage().toStdString());
  // Every component's presses: the component's object exists only once an
  // action is registered, so the sender and the component name tell ours.
  if (!bus.connect(service, QString(), componentInterface, QStringLiteral("globalShortcutPressed"), self.get(),
                   SLOT(pressed(QString, QString, qlonglong))))
    return std::unexpected("the presses of KDE's global shortcuts cannot be heard");
  return self;
}

KGlobalAccelHotKeys::~KGlobalAccelHotKeys() {
  // Leaves no action behind that holds a key; each call may wait up to callLimit.
  for (const auto& registration : registrations_) unregister(registration);
}

std::optional<int> KGlobalAccelHotKeys::qtKeyCode(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                                  std::uint32_t modifiers) {
  const auto name = keyboard.keySymbolName(virtualKeyCode);
  if (name.empty()) return std::nullopt;
  const auto key = qtKeyOf(xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS));
  if (!key) return std::nullopt;
  // Modifiers are or-ed onto the key: control and shift with F5 give 0x01000034 | 0x04000000 |
  // 0x02000000 = 0x07000034.
  int code = *key;
  for (const auto& [bit, qtBit] : qtModifiers)
    if (modifiers & bit) code |= qtBit;
  return code;
}

// The service's four-part action id: the component and action names, then the same two as shown to
// the user.
QStringList KGlobalAccelHotKeys::actionId(const Registration& registration) const {
  return {component_, registration.action, QStringLiteral("Quellmar"), friendlyName(registration.id)};
}

QDBusMessage KGlobalAccelHotKeys::call(const QString& method, const QList<QVariant>& arguments) {
  auto message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  // Blocks the calling thread until the reply or the limit. A timeout comes back as an error
  // message, so callers test the type of the answer.
  return bus_.call(message, QDBus::Block, static_cast<int>(callLimit.count()));
}

std::expected<HotKeyRef, HotKeyStatus> KGlobalAccelHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                           std::uint32_t modifiers, HotKeyId id) {
  assertMainThread();
  const auto key = qtKeyCode(keyboard_, virtualKeyCode, modifiers);
  if (!key) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  // The code includes the modifiers, so the same key with other modifiers is no duplicate.
  if (std::ranges::find(registrations_, *key, &Registration::key) != registrations_.end())
    return std::unexpected(HotKeyStatusCode::hotKeyExists);
  Registration registration{HotKeyRef{nextRef_++}, *key, id, actionName(id)};
  const auto action = actionId(registration);
  if (call(QStringLiteral("doRegister"), {action}).type() != QDBusMessage::ReplyMessage)
    return std::unexpected(HotKeyStatusCode::connectionLost);
  const auto set = call(QStringLiteral("setShortcut"),
                        {action, QVariant::fromValue(QList<int>{*key}), QVariant::fromValue(setPresent | noAutoloading)});
  // The reply must carry an argument, because front() is read below. doRegister has already
  // announced the action, so this failure and the next one take it back.
  if (set.type() != QDBusMessage::ReplyMessage || set.arguments().isEmpty()) {
    unregister(registration);
    return std::unexpected(HotKeyStatusCode::connectionLost);
  }
  // The service gives the action no key that another action holds.
  const auto given = qdbus_cast<QList<int>>(set.arguments().front());
  if (!given.contains(*key)) {
    Logger::app().error("KDE's global shortcuts gave {:#x} to another action", *key);
    unregister(registration);
    return std::unexpected(HotKeyStatusCode::hotKeyExists);
  }
  // Stored only once the key is confirmed, so a failed registration leaves nothing in the list;
  // its ref number is simply skipped.
  registrations_.push_back(std::move(registration));
  return registrations_.back().ref;
}

void KGlobalAccelHotKeys::unregisterHotKey(HotKeyRef hotKey) {
  assertMainThread();
  const auto found = std::ranges::find(registrations_, hotKey, &Registration::ref);
  // An unknown or already released ref is ignored.
  if (found == registrations_.end()) return;
  unregister(*found);
  registrations_.erase(found);
}

void KGlobalAccelHotKeys::unregister(const Registration& registration) {
  // Failure is only logged: callers do not wait for the key to be free.
  const auto answer =
      call(QStringLiteral("unregister"), {component_, registration.action});
  if (answer.type() != QDBusMessage::ReplyMessage)
    Logger::app().error("KDE's global shortcuts kept the action {}: {}", registration.action.toStdString(),
                        answer.errorMessage().toStdString());
}

void KGlobalAccelHotKeys::pressed(const QString& component, const QString& action, qlonglong) {
  if (component != component_) return;
  const auto found = std::ranges::find(registrations_, action, &Registration::action);
  // A press still on its way when its action was unregistered finds no entry and is dropped.
  if (found == registrations_.end()) return;
  runHandlers(found->id);
}

}  // namespace quellmar::platform
