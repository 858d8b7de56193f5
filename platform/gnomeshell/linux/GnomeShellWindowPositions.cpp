/*
 * Asks GNOME Shell for the focused window and turns the reply into a FrontWindow. frontWindow()
 * suspends on the bus call, logs an error reply, and passes whatever came to windowOf(), which
 * gives nothing unless the reply has the exact shape.
 */
#include "platform/gnomeshell/linux/GnomeShellWindowPositions.h"

#include "platform/accessibility/linux/DBusCall.h"
#include "platform/concurrency/MainThread.h"
#include "platform/gnomeshell/linux/QuellmarShellBus.h"
#include "platform/log/Logger.h"

#include <QDBusConnection>

namespace quellmar::platform {

std::optional<FrontWindow> GnomeShellWindowPositions::windowOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  // (ubiiiiii): the process, whether X11, the frame and the buffer's corner.
  const auto values = reply.arguments();
  // Types are checked up front because QVariant would quietly turn a mismatch into 0. The size
  // comes first, as at() needs a valid index.
  if (values.size() != 8 || values.at(0).typeId() != QMetaType::UInt || values.at(1).typeId() != QMetaType::Bool)
    return std::nullopt;
  for (int index = 2; index < 8; ++index)
    if (values.at(index).typeId() != QMetaType::Int) return std::nullopt;
  const auto number = [&](int index) { return values.at(index).toDouble(); };
  FrontWindow window;
  window.processID = static_cast<pid_t>(values.at(0).toUInt());
  // Process 0 stands for no focused window.
  if (window.processID == 0) return std::nullopt;
  window.isX11 = values.at(1).toBool();
  // Values 100, 50, 800, 600, 90, 40 give an 800 × 600 frame at (100, 50) and a surface origin of
  // (90, 40).
  window.frame = {{number(2), number(3)}, {number(4), number(5)}};
  window.surfaceOrigin = {number(6), number(7)};
  return window;
}

asio::awaitable<std::optional<FrontWindow>> GnomeShellWindowPositions::frontWindow() {
  assertMainThread();
  const auto ask = QDBusMessage::createMethodCall(quellmar_shell::service, quellmar_shell::path,
                                                  quellmar_shell::interface, "FrontWindow");
  const auto reply = co_await dbusCall(QDBusConnection::sessionBus(), ask, timeout);
  if (reply.type() == QDBusMessage::ErrorMessage)
    Logger::overlay().error("GNOME Shell did not tell where the front window is: {}", reply.errorMessage().toStdString());
  co_return windowOf(reply);
}

}  // namespace quellmar::platform
