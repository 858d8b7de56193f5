/*
 * Opens a bare X window over its own xcb connection and tells where it lies on the screen. The
 * constructor sets the window's properties before mapping it, so a window manager finds them when
 * it takes the window up. A failed connection ends construction early, which isOpen() then shows.
 */
#include "PeerWindow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quellmar::testing::peer {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return found;
}

}  // namespace

PeerWindow::PeerWindow(const std::string& title) {
  connection_ = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even on failure, so the error must be asked for, and the
  // destructor still has something to disconnect.
  if (xcb_connection_has_error(connection_)) return;
  auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  root_ = screen->root;
  window_ = xcb_generate_id(connection_);
  // Values go in the order of their mask bits: back pixel, then event mask.
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  // The inner null parts instance from class, and sizeof counts the closing one too: 13 + 1 + 12 +
  // 1 = 27 bytes.
  const char windowClass[] = "quellmar-peer\0QuellmarPeer";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof windowClass, windowClass);
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom(connection_, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                      32, 1, &pid);
  // WM_HINTS with the input flag: the window takes the keyboard focus.
  const std::uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
  xcb_map_window(connection_, window_);
  xcb_flush(connection_);
}

PeerWindow::~PeerWindow() {
  if (connection_) xcb_disconnect(connection_);
}

void PeerWindow::drainEvents() {
  while (auto* event = xcb_poll_for_event(connection_)) std::free(event);
}

PeerWindow::Origin PeerWindow::origin() {
  // Translating the window's own (0, 0) to root coordinates holds even when a window manager has
  // put it inside a frame. Without a reply the origin stays 0, 0.
  const auto cookie = xcb_translate_coordinates(connection_, window_, root_, 0, 0);
  auto* reply = xcb_translate_coordinates_reply(connection_, cookie, nullptr);
  Origin found;
  if (reply) found = {reply->dst_x, reply->dst_y};
  std::free(reply);
  return found;
}

}  // namespace quellmar::testing::peer
