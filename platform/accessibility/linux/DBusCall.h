#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <asio/awaitable.hpp>

#include <chrono>

namespace quellmar::platform {

// The reply of a call already sent (QDBusConnection::asyncCall), so that
// several calls can be under way at once.
asio::awaitable<QDBusMessage> dbusReply(QDBusPendingCall pending);

// Sends `message` on `connection` without blocking and resumes with its
// reply: an error reply when the peer failed, vanished or did not answer
// within `timeout`. The reply is delivered through the Qt event loop of the
// calling thread.
asio::awaitable<QDBusMessage> dbusCall(QDBusConnection connection, QDBusMessage message,
                                       std::chrono::milliseconds timeout);

}  // namespace quellmar::platform
