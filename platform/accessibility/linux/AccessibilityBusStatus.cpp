#include "platform/accessibility/linux/AccessibilityBusStatus.h"

#include "platform/concurrency/Resumption.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>
#include <asio/async_result.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>

namespace quellmar::platform {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Sends `message` on the session bus and resumes with its reply (an error
// reply when it timed out).
asio::awaitable<QDBusMessage> call(QDBusMessage message, std::chrono::milliseconds timeout) {
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(QDBusMessage)>(
      [&message, timeout](auto handler) {
        auto resume = std::make_shared<std::move_only_function<void(QDBusMessage)>>(
            detail::resumption<QDBusMessage>(std::move(handler)));
        auto pending = QDBusConnection::sessionBus().asyncCall(message, static_cast<int>(timeout.count()));
        auto* watcher = new QDBusPendingCallWatcher(pending);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [resume, watcher] {
          (*resume)(watcher->reply());
          watcher->deleteLater();
        });
      },
      asio::use_awaitable);
}

}  // namespace

asio::awaitable<bool> AccessibilityBusStatus::isEnabled(std::chrono::milliseconds timeout) {
  auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
  message << statusInterface << QStringLiteral("IsEnabled");
  const auto reply = co_await call(std::move(message), timeout);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
  const auto value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
  co_return value.typeId() == QMetaType::Bool && value.toBool();
}

asio::awaitable<bool> AccessibilityBusStatus::enable(std::chrono::milliseconds timeout) {
  auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
  message << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
  const auto reply = co_await call(std::move(message), timeout);
  co_return reply.type() == QDBusMessage::ReplyMessage;
}

Subscription AccessibilityBusStatus::observe(std::function<void()> onChange) {
  // A zero-length single-shot timer is the receiving slot, so that the
  // change is told from the event loop without a meta-object of our own.
  auto* relay = new QTimer;
  relay->setSingleShot(true);
  relay->setInterval(0);
  QObject::connect(relay, &QTimer::timeout, relay, [onChange = std::move(onChange)] { onChange(); });
  QDBusConnection::sessionBus().connect(service, path, properties, QStringLiteral("PropertiesChanged"), relay,
                                        SLOT(start()));
  return Subscription([relay] { delete relay; });
}

}  // namespace quellmar::platform
