/*
 * Opens X11 connections and looks up atoms over them. openX11Display checks the environment and
 * the session before it connects, so that a refusal can name its cause.
 */
#include "platform/util/linux/X11Display.h"

#include "platform/session/SessionFacts.h"
#include "platform/util/Environment.h"

namespace quellmar::platform {

bool isWaylandSession() { return currentSessionType() == SessionType::wayland; }

std::expected<X11Display, std::string> openX11Display(const std::string& purpose) {
  const std::string display(environmentVariable("DISPLAY"));
  if (display.empty()) return std::unexpected("Quellmar needs an X11 display (DISPLAY is not set).");
  if (isWaylandSession())
    return std::unexpected("This is a Wayland session: Quellmar can " + purpose + " only under X11.");
  int screenNumber = 0;
  XcbConnectionPtr connection(xcb_connect(display.c_str(), &screenNumber));
  // xcb_connect returns an object even when it fails, so the error has to be asked for.
  if (xcb_connection_has_error(connection.get()))
    return std::unexpected("Could not open the X11 display " + display + ".");
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // The root window belongs to the screen that DISPLAY names: ":0.1" gives screenNumber 1 and one
  // step, ":0" none.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  const auto root = screens.data->root;
  return X11Display{std::move(connection), root};
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
  // Sends the request and waits for its reply, so each call costs a round trip to the server.
  XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace quellmar::platform
