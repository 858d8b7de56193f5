#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// The kind of graphical session the application runs in.
enum class SessionType { x11, wayland, none };

// What the start-up probe saw of the session; every capability is decided
// from these alone.
struct SessionFacts {
  SessionType type = SessionType::none;
  // The names XDG_CURRENT_DESKTOP lists ("ubuntu", "GNOME"), as given.
  std::vector<std::string> desktopNames = {};
  // The interface names of the globals the Wayland compositor offers this
  // process ("zwlr_layer_shell_v1"); empty outside Wayland.
  std::set<std::string> waylandGlobals = {};
  // Those of the probed bus names (sessionBusNamesToProbe) that the session
  // bus has, owned now or startable.
  std::set<std::string> busNames = {};
  // The version of the desktop portal's GlobalShortcuts interface; 0 when
  // the portal does not offer it.
  std::uint32_t globalShortcutsPortalVersion = 0;
  // Whether SWAYSOCK names a socket that exists: sway's IPC.
  bool swaySocket = false;

  friend bool operator==(const SessionFacts&, const SessionFacts&) = default;
};

// The session kind the environment tells: Wayland when XDG_SESSION_TYPE
// says so or WAYLAND_DISPLAY is set, else X11 when DISPLAY is set, else none.
SessionType sessionTypeOf(std::string_view xdgSessionType, std::string_view waylandDisplay, std::string_view display);
// The same, from this process's environment.
SessionType currentSessionType();

// The session bus names whose presence decides a capability.
namespace bus_names {
inline constexpr std::string_view gnomeShell = "org.gnome.Shell";
inline constexpr std::string_view gnomeMediaKeys = "org.gnome.SettingsDaemon.MediaKeys";
inline constexpr std::string_view kdeGlobalAccel = "org.kde.kglobalaccel";
inline constexpr std::string_view kwin = "org.kde.KWin";
inline constexpr std::string_view desktopPortal = "org.freedesktop.portal.Desktop";
// The name Quellmar's own GNOME Shell extension owns while it is enabled.
inline constexpr std::string_view quellmarShellExtension = "dev.kestrov.quellmar.Shell";
}  // namespace bus_names
std::vector<std::string_view> sessionBusNamesToProbe();

// The Wayland globals whose presence decides a capability.
namespace wayland_globals {
inline constexpr std::string_view virtualKeyboard = "zwp_virtual_keyboard_manager_v1";
inline constexpr std::string_view kdeFakeInput = "org_kde_kwin_fake_input";
inline constexpr std::string_view dataControl = "zwlr_data_control_manager_v1";
inline constexpr std::string_view layerShell = "zwlr_layer_shell_v1";
}  // namespace wayland_globals

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::SessionType> {
  static constexpr CaseNames<platform::SessionType, 3> names{{{
      {platform::SessionType::x11, "x11"},
      {platform::SessionType::wayland, "wayland"},
      {platform::SessionType::none, "none"},
  }}};
};

}  // namespace quellmar
