/*
 * Gathers the facts about the session by asking the environment, the Wayland compositor and the
 * session bus in turn, blocking on each answer. probeSession settles the session type first, since
 * the globals and the portal's version are asked for only on Wayland. A compositor or bus that
 * does not answer leaves its fact empty or 0 instead of failing the probe, so callers cannot tell
 * silence from absence.
 */
#include "platform/session/linux/SessionProbe.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "platform/util/Environment.h"
#include "platform/util/linux/WaylandClient.h"

namespace quellmar::platform {
namespace {

// `names` is the set waylandGlobals handed over as listener data; several globals of one
// interface, such as two wl_output, leave one entry.
void heardGlobal(void* names, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  static_cast<std::set<std::string>*>(names)->insert(interface);
}
// The listener needs a handler for this event too; a global withdrawn during the roundtrip stays
// in the set.
void lostGlobal(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registryListener{heardGlobal, lostGlobal};

std::set<std::string> namesOnSessionBus(std::chrono::milliseconds limit) {
  std::set<std::string> present;
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return present;
  // The first method lists names owned now, the second those the bus could start. A failed call is
  // skipped so that the other still counts, and the two together may wait twice `limit`.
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
  // NameHasOwner starts nothing, whereas the Get below is addressed to the portal's name and could
  // start it.
  if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty() || !owner.arguments().front().toBool())
    return 0;
  auto get = QDBusMessage::createMethodCall(portal, "/org/freedesktop/portal/desktop",
                                            "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
  const auto reply = bus.call(get, QDBus::Block, static_cast<int>(limit.count()));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  // Get wraps the property in a variant; anything that is not a number ends as 0, the same as no
  // portal.
  return reply.arguments().front().value<QDBusVariant>().variant().toUInt();
}

bool isSocket(std::string_view path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a socket counts. Nothing connects to it here.
  return !path.empty() && stat(std::string(path).c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

std::set<std::string> waylandGlobals(std::chrono::milliseconds limit) {
  std::set<std::string> names;
  const WaylandDisplayPtr display(wl_display_connect(nullptr));
  if (!display) return names;
  const WaylandOwned<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &registryListener, &names);
  // The globals arrive as events while the roundtrip runs. If it fails, the set may hold only some
  // of them, so it is dropped and never passed off as the whole list.
  if (!roundtrip(display.get(), limit)) return {};
  return names;
}

// An empty set can stand for no answer because a working compositor announces at least its basic
// globals, such as wl_compositor.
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
