/*
 * Reads and switches the session's accessibility setting over D-Bus. Each query builds a message,
 * awaits `dbusCall` on the session bus and checks the reply's type before touching its arguments.
 * Failures come back as false or none, so callers cannot tell a refusal from a missing answer. No
 * state is kept between calls; `observe` reports changes through a timer owned by its
 * subscription.
 */
#include "platform/accessibility/linux/AccessibilityBusStatus.h"

#include "platform/accessibility/linux/DBusCall.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QTimer>

namespace quellmar::platform {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

asio::awaitable<bool> AccessibilityBusStatus::isEnabled(std::chrono::milliseconds timeout) {
  auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
  message << statusInterface << QStringLiteral("IsEnabled");
  const auto reply = co_await dbusCall(QDBusConnection::sessionBus(), std::move(message), timeout);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
  const auto value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
  // `Get` returns its value wrapped in a variant, unwrapped above. The type is checked because
  // `toBool` would also accept other types, such as a nonzero number.
  co_return value.typeId() == QMetaType::Bool && value.toBool();
}

// Asks the bus daemon instead of the service, since a message to the service could start it. A
// running service settles it with the first call; otherwise the list of startable names decides.
// Each call gets the full `timeout`, so the wait can reach twice that.
asio::awaitable<bool> AccessibilityBusStatus::isInstalled(std::chrono::milliseconds timeout) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) co_return false;
  const QString daemon = QStringLiteral("org.freedesktop.DBus");
  const QString daemonPath = QStringLiteral("/org/freedesktop/DBus");
  auto owned = QDBusMessage::createMethodCall(daemon, daemonPath, daemon, QStringLiteral("NameHasOwner"));
  owned << service;
  const auto ownedReply = co_await dbusCall(bus, std::move(owned), timeout);
  if (ownedReply.type() == QDBusMessage::ReplyMessage && !ownedReply.arguments().isEmpty() &&
      ownedReply.arguments().first().toBool())
    co_return true;
  auto activatable = QDBusMessage::createMethodCall(daemon, daemonPath, daemon, QStringLiteral("ListActivatableNames"));
  const auto names = co_await dbusCall(bus, std::move(activatable), timeout);
  co_return names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty() &&
      names.arguments().first().toStringList().contains(service);
}

asio::awaitable<bool> AccessibilityBusStatus::enable(std::chrono::milliseconds timeout) {
  auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
  // `Set` expects a variant as its third argument; a bare `true` would be sent as a plain boolean
  // and not match the signature.
  message << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
  const auto reply = co_await dbusCall(QDBusConnection::sessionBus(), std::move(message), timeout);
  co_return reply.type() == QDBusMessage::ReplyMessage;
}

asio::awaitable<std::optional<std::string>> AccessibilityBusStatus::address(std::chrono::milliseconds timeout) {
  auto message = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const auto reply = co_await dbusCall(QDBusConnection::sessionBus(), std::move(message), timeout);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return std::nullopt;
  const auto address = reply.arguments().first();
  // An empty address counts as none, so a caller that gets a value has something to connect to.
  if (address.typeId() != QMetaType::QString || address.toString().isEmpty()) co_return std::nullopt;
  co_return address.toString().toStdString();
}

Subscription AccessibilityBusStatus::observe(std::function<void()> onChange) {
  // A zero-length single-shot timer is the receiving slot, so that the
  // change is told from the event loop without a meta-object of our own.
  auto* relay = new QTimer;
  // Starting a timer that is already running restarts it, so several signals arriving before it
  // fires lead to one `onChange`.
  relay->setSingleShot(true);
  relay->setInterval(0);
  QObject::connect(relay, &QTimer::timeout, relay, [onChange = std::move(onChange)] { onChange(); });
  // `start()` takes no arguments, so the signal's content is dropped and `onChange` has to ask for
  // the state again. The interface named in the signal is not filtered either.
  QDBusConnection::sessionBus().connect(service, path, properties, QStringLiteral("PropertiesChanged"), relay,
                                        SLOT(start()));
  // Deleting the relay ends the signal connection and also cancels a notification still waiting in
  // the timer.
  return Subscription([relay] { delete relay; });
}

}  // namespace quellmar::platform
