#include "platform/session/linux/SessionProbe.h"

#include <poll.h>
#include <sys/stat.h>
#include <wayland-client.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <memory>

#include "platform/util/Environment.h"

namespace quellmar::platform {
namespace {

struct DisplayClose {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroy {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct CallbackDestroy {
  void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};

void heardGlobal(void* names, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  static_cast<std::set<std::string>*>(names)->insert(interface);
}
void lostGlobal(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registryListener{heardGlobal, lostGlobal};

void answered(void* done, wl_callback*, std::uint32_t) { *static_cast<bool*>(done) = true; }
constexpr wl_callback_listener syncListener{answered};

// Dispatches until `done` or until `limit` has passed, never blocking longer.
bool dispatchUntil(wl_display* display, const bool& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done) {
    while (wl_display_prepare_read(display) != 0)
      if (wl_display_dispatch_pending(display) < 0) return false;
    if (done) {
      wl_display_cancel_read(display);
      break;
    }
    wl_display_flush(display);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return false;
  }
  return true;
}

std::set<std::string> namesOnSessionBus(std::chrono::milliseconds limit) {
  std::set<std::string> present;
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return present;
  for (const char* method : {"ListNames", "ListActivatableNames"}) {
    const auto reply = bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                               "org.freedesktop.DBus", method),
                                QDBus::Block, static_cast<int>(limit.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
    const auto names = reply.arguments().front().toStringList();
    for (const auto wanted : sessionBusNamesToProbe())
      if (names.contains(QString::fromUtf8(wanted.data(), static_cast<qsizetype>(wanted.size()))))
        present.emplace(wanted);
  }
  return present;
}

// Asked only of a portal that runs: starting one can take many seconds.
std::uint32_t globalShortcutsPortalVersion(std::chrono::milliseconds limit) {
  auto bus = QDBusConnection::sessionBus();
  const QString portal = QString::fromUtf8(bus_names::desktopPortal.data());
  const auto owner = bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                             "org.freedesktop.DBus", "NameHasOwner")
                                  << portal,
                              QDBus::Block, static_cast<int>(limit.count()));
  if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty() || !owner.arguments().front().toBool())
    return 0;
  auto get = QDBusMessage::createMethodCall(portal, "/org/freedesktop/portal/desktop",
                                            "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
  const auto reply = bus.call(get, QDBus::Block, static_cast<int>(limit.count()));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  return reply.arguments().front().value<QDBusVariant>().variant().toUInt();
}

bool isSocket(std::string_view path) {
  struct stat status {};
  return !path.empty() && stat(std::string(path).c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

std::set<std::string> waylandGlobals(std::chrono::milliseconds limit) {
  std::set<std::string> names;
  const std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
  if (!display) return names;
  const std::unique_ptr<wl_registry, RegistryDestroy> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &registryListener, &names);
  bool done = false;
  const std::unique_ptr<wl_callback, CallbackDestroy> sync(wl_display_sync(display.get()));
  wl_callback_add_listener(sync.get(), &syncListener, &done);
  if (!dispatchUntil(display.get(), done, limit)) return {};
  return names;
}

bool isWaylandDisplayReachable(std::chrono::milliseconds limit) { return !waylandGlobals(limit).empty(); }

SessionFacts probeSession(std::chrono::milliseconds limit) {
  SessionFacts facts;
  facts.type = currentSessionType();
  for (const auto name : colonSeparatedItems(environmentVariable("XDG_CURRENT_DESKTOP")))
    facts.desktopNames.emplace_back(name);
  if (facts.type == SessionType::wayland) facts.waylandGlobals = waylandGlobals(limit);
  facts.busNames = namesOnSessionBus(limit);
  if (facts.type == SessionType::wayland) facts.globalShortcutsPortalVersion = globalShortcutsPortalVersion(limit);
  facts.swaySocket = isSocket(environmentVariable("SWAYSOCK"));
  return facts;
}

}  // namespace quellmar::platform
