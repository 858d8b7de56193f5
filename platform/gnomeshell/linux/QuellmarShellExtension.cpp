/*
 * Names the extension's shipped and per-user folders and works out its state. state() tries the
 * bus first, where a registered service is asked for its version; without one, the user's copy on
 * disk decides.
 */
#include "platform/gnomeshell/linux/QuellmarShellExtension.h"

#include "platform/bundle/ResourceFolder.h"
#include "platform/gnomeshell/linux/QuellmarShellBus.h"
#include "platform/util/UserFolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <system_error>

namespace quellmar::platform {

namespace fs = std::filesystem;

fs::path QuellmarShellExtension::shippedFolder() {
  return resourceFolder().value_or(fs::path()) / "gnome-shell" / quellmar_shell::uuid;
}

fs::path QuellmarShellExtension::userFolder() {
  return userDataFolder() / "gnome-shell" / "extensions" / quellmar_shell::uuid;
}

QuellmarShellExtension::State QuellmarShellExtension::state(const QDBusConnection& bus) {
  // The connection is tested first because a disconnected bus has no interface object to ask.
  if (bus.isConnected() && bus.interface()->isServiceRegistered(quellmar_shell::service)) {
    auto ask = QDBusMessage::createMethodCall(quellmar_shell::service, quellmar_shell::path,
                                              "org.freedesktop.DBus.Properties", "Get");
    ask << QString::fromLatin1(quellmar_shell::interface) << QStringLiteral("Version");
    // Blocks the calling thread for up to a second.
    const auto reply = bus.call(ask, QDBus::Block, 1000);
    // An error or a reply of another type counts as version 0, and so as outdated.
    const auto version =
        reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant().toUInt() : 0;
    return version >= quellmar_shell::version ? State::running : State::outdated;
  }
  std::error_code error;
  // With the error code, a path that cannot be examined reads as not installed instead of
  // throwing.
  return fs::exists(userFolder() / "extension.js", error) ? State::waitingForLogin : State::notInstalled;
}

}  // namespace quellmar::platform
