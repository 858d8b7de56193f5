#pragma once

#include "platform/input/linux/XcbHandles.h"

#include <expected>
#include <string>
#include <string_view>

namespace quellmar::platform {

struct X11Display {
  XcbConnectionPtr connection;
  xcb_window_t root = XCB_WINDOW_NONE;
};

// Under Wayland an X display may exist (Xwayland), but it does not reach
// the native applications: their keys, windows and clipboard.
bool isWaylandSession();

// A connection of its own to DISPLAY. Fails, described, without DISPLAY, on
// a Wayland session, or when the display cannot be opened; `purpose` ends
// the Wayland message ("follow windows", "use the clipboard").
std::expected<X11Display, std::string> openX11Display(const std::string& purpose);

// The atom of `name`, made when missing; none when the server did not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

}  // namespace quellmar::platform
