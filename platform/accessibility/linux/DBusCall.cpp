/*
 * Turns a pending D-Bus call into something a coroutine can await. dbusCall sends the message and
 * hands the pending call to dbusReply, which returns a finished reply at once or suspends until Qt
 * signals it.
 */
#include "platform/accessibility/linux/DBusCall.h"

#include "platform/concurrency/Resumption.h"

#include <QDBusPendingCallWatcher>
#include <QObject>
#include <asio/async_result.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>

namespace quellmar::platform {

asio::awaitable<QDBusMessage> dbusReply(QDBusPendingCall pending) {
  if (pending.isFinished()) co_return pending.reply();
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(QDBusMessage)>(
      [&pending](auto handler) {
        // The handler can only be moved; sharing it lets the slot lambda be copied.
        auto resume = std::make_shared<std::move_only_function<void(QDBusMessage)>>(
            detail::resumption<QDBusMessage>(std::move(handler)));
        auto* watcher = new QDBusPendingCallWatcher(pending);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [resume, watcher] {
          (*resume)(watcher->reply());
          // The watcher has no parent, and it is still emitting its signal here, so its deletion
          // waits for the event loop.
          watcher->deleteLater();
        });
      },
      asio::use_awaitable);
}

asio::awaitable<QDBusMessage> dbusCall(QDBusConnection connection, QDBusMessage message,
                                       std::chrono::milliseconds timeout) {
  co_return co_await dbusReply(connection.asyncCall(message, static_cast<int>(timeout.count())));
}

}  // namespace quellmar::platform
