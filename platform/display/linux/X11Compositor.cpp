/*
 * Tells whether an X11 session has a compositing manager by asking who owns the selection such a
 * manager holds for its screen. The screen number comes from DISPLAY, 0 by default, and two round
 * trips follow: one for the selection's atom, one for its owner. Without a Qt X11 connection the
 * answer is false.
 */
#include "platform/display/linux/X11Compositor.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include <string>

#include "platform/concurrency/MainThread.h"
#include "platform/input/linux/XcbHandles.h"

namespace quellmar::platform {

bool isX11CompositorRunning() {
  assertMainThread();
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  int screen = 0;
  if (const auto* display = std::getenv("DISPLAY")) {
    const std::string name(display);
    // Only a dot after the last colon starts a screen number: ":1.2" gives 2, while "host.lan:0"
    // keeps 0.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind(':'))
      screen = std::stoi(name.substr(dot + 1));
  }
  const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
  const auto atom = replyOf<xcb_intern_atom_reply_t>(
      c, xcb_intern_atom_reply, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(selection.size()), selection.c_str()));
  // The request asks only for an existing atom, so a name nobody has used yields 0.
  if (!atom || !atom->atom) return false;
  const auto owner = replyOf<xcb_get_selection_owner_reply_t>(c, xcb_get_selection_owner_reply,
                                                              xcb_get_selection_owner(c, atom->atom));
  return owner && owner->owner != XCB_NONE;
}

}  // namespace quellmar::platform
