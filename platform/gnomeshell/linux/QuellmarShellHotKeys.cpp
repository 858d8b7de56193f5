/*
 * Binds and unbinds hot keys through D-Bus calls to the GNOME Shell extension and turns its
 * KeyActivated signal into handler runs. A successful registration joins three values in
 * registrations_: the reference the caller holds, the action number the shell answered with, and
 * the caller's id. Unregistering finds the entry by reference, an activation finds it by action
 * number. Entries still held at destruction are released one by one.
 */
#include "platform/gnomeshell/linux/QuellmarShellHotKeys.h"

#include <QDBusMessage>

#include <algorithm>

#include "platform/concurrency/MainThread.h"
#include "platform/gnomeshell/linux/QuellmarShellBus.h"
#include "platform/input/DesktopKeyNames.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

// The argument's QVariant type decides the D-Bus type sent: a string for BindKey, an unsigned
// integer for UnbindKey.
QDBusMessage shellCall(const char* method, const QVariant& argument) {
  auto message = QDBusMessage::createMethodCall(quellmar_shell::service, quellmar_shell::path,
                                                quellmar_shell::interface, method);
  message << argument;
  return message;
}

}  // namespace

QuellmarShellHotKeys::QuellmarShellHotKeys(const KeyboardMap& keyboard, QDBusConnection bus)
    : keyboard_(keyboard), bus_(std::move(bus)) {
  bus_.connect(quellmar_shell::service, quellmar_shell::path, quellmar_shell::interface,
               QStringLiteral("KeyActivated"), this, SLOT(activated(uint)));
}

QuellmarShellHotKeys::~QuellmarShellHotKeys() {
  // Each release may block for up to callLimit, so three held keys can take three seconds when the
  // shell does not answer.
  for (const auto& registration : registrations_) release(registration);
}

std::expected<HotKeyRef, HotKeyStatus> QuellmarShellHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                            std::uint32_t modifiers, HotKeyId id) {
  assertMainThread();
  const auto accelerator = gnomeAccelerator(keyboard_, virtualKeyCode, modifiers);
  if (!accelerator) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  const auto reply = bus_.call(shellCall("BindKey", QString::fromStdString(*accelerator)), QDBus::Block,
                               static_cast<int>(callLimit.count()));
  // A timeout also comes back as an error message, so an unanswered call ends here.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    Logger::app().error("Quellmar for GNOME Shell did not bind {}: {}", *accelerator,
                        reply.errorMessage().toStdString());
    return std::unexpected(HotKeyStatusCode::connectionLost);
  }
  // GNOME Shell grabs nothing for a key another binding holds.
  const uint action = reply.arguments().front().toUInt();
  if (action == 0) return std::unexpected(HotKeyStatusCode::hotKeyExists);
  // References count up from 1 and are not reused: after 1 is unregistered, the next key gets 2.
  registrations_.push_back({HotKeyRef{nextRef_++}, action, id});
  return registrations_.back().ref;
}

void QuellmarShellHotKeys::unregisterHotKey(HotKeyRef hotKey) {
  assertMainThread();
  const auto found = std::ranges::find(registrations_, hotKey, &Registration::ref);
  if (found == registrations_.end()) return;
  // The entry is erased even if the shell refuses, since release() only logs a failure.
  release(*found);
  registrations_.erase(found);
}

void QuellmarShellHotKeys::release(const Registration& registration) {
  const auto reply =
      bus_.call(shellCall("UnbindKey", registration.action), QDBus::Block, static_cast<int>(callLimit.count()));
  if (reply.type() != QDBusMessage::ReplyMessage)
    Logger::app().error("Quellmar for GNOME Shell kept a key: {}", reply.errorMessage().toStdString());
}

void QuellmarShellHotKeys::activated(uint action) {
  const auto found = std::ranges::find(registrations_, action, &Registration::action);
  // A signal can name an action that is not held here, such as one just released.
  if (found == registrations_.end()) return;
  runHandlers(found->id);
}

}  // namespace quellmar::platform
