/*
 * Derives the kind of graphical session from three environment variables and lists the bus names
 * worth asking about; only currentSessionType reads the environment, so the rule itself depends on
 * nothing but its arguments.
 */
#include "platform/session/SessionFacts.h"

#include "platform/util/Environment.h"

namespace quellmar::platform {

SessionType sessionTypeOf(std::string_view xdgSessionType, std::string_view waylandDisplay, std::string_view display) {
  // Wayland is tested first because DISPLAY is often set there too, for Xwayland: "", "wayland-0"
  // and ":0" give wayland.
  if (xdgSessionType == "wayland" || !waylandDisplay.empty()) return SessionType::wayland;
  if (!display.empty()) return SessionType::x11;
  return SessionType::none;
}

SessionType currentSessionType() {
  return sessionTypeOf(environmentVariable("XDG_SESSION_TYPE"), environmentVariable("WAYLAND_DISPLAY"),
                       environmentVariable("DISPLAY"));
}

std::vector<std::string_view> sessionBusNamesToProbe() {
  return {bus_names::gnomeShell, bus_names::gnomeMediaKeys,        bus_names::kdeGlobalAccel,
          bus_names::kwin,       bus_names::desktopPortal, bus_names::quellmarShellExtension};
}

}  // namespace quellmar::platform
