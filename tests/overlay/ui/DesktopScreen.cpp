/*
 * Reads the screen's pixels and the active window from the X server, and asks for that window to
 * be moved or shown full screen. Each call that talks to the server opens its own connection and
 * closes it on return, so no state is kept between calls. The two calls that change a window send
 * their request, flush it, and then poll the reported geometry until it agrees or five seconds
 * have passed. The colour helpers need no server and judge pixels that were grabbed before.
 */
#include "DesktopScreen.h"

#include "FieldHost.h"

#include <QElapsedTimer>
#include <QTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quellmar::testing {
namespace {

// xcb hands out replies from malloc, so they must go back through free, not delete.
struct Free {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

struct Display {
  // A null name means the server in DISPLAY, which has to be reachable because the setup is read
  // at once. The root is that of the first screen.
  Display() : connection(xcb_connect(nullptr, nullptr)) {
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  }
  ~Display() { xcb_disconnect(connection); }
  xcb_atom_t atom(const char* name) const {
    // The 0 lets the server create a name it does not know yet, so a missing atom comes only from
    // a failed request.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  xcb_connection_t* connection;
  xcb_window_t root = 0;
};

// Turns the test's event loop while waiting, so our own windows stay live.
template <class Condition>
bool waitUntil(Condition condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    // The condition is tested before the time, so one that already holds returns without waiting.
    if (waited.elapsed() > 5000) return false;
    QTest::qWait(20);
  }
  return true;
}

QRect activeClientArea() {
  const auto geometry = activeWindowGeometry();
  // An empty rectangle matches no wanted size, so callers that poll simply try again.
  if (!geometry) return {};
  const auto [x, y, width, height] = *geometry;
  return {x, y, width, height};
}

}  // namespace

// Gives a null image when the server refuses, for example for an area reaching beyond the root
// window.
QImage grabScreen(const QRect& area) {
  Display display;
  Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      display.connection,
      xcb_get_image(display.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, display.root, static_cast<std::int16_t>(area.x()),
                    static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      nullptr));
  if (!reply) return {};
  // 24-bit colour in 32-bit pixels, blue first, as QImage's RGB32 holds it.
  const int length = xcb_get_image_data_length(reply.get());
  // A 10 by 2 area needs 80 bytes; a shorter reply would let QImage read past its end.
  if (length < area.width() * area.height() * 4) return {};
  // The QImage only borrows the reply's bytes, which are freed on return, hence the copy.
  return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
      .copy();
}

std::optional<std::uint32_t> activeWindow() {
  Display display;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      display.connection,
      xcb_get_property(display.connection, 0, display.root, display.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  // The length counts bytes, so one 32-bit window id gives 4; an unset property gives 0 and no
  // window.
  if (!reply || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool placeActiveWindow(const QRect& clientArea) {
  const auto window = activeWindow();
  if (!window) return false;
  Display display;
  // The order is fixed by the mask bits: x, y, width, height.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(clientArea.x()), static_cast<std::uint32_t>(clientArea.y()),
                                  static_cast<std::uint32_t>(clientArea.width()),
                                  static_cast<std::uint32_t>(clientArea.height())};
  xcb_configure_window(display.connection, *window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  // Requests wait in this connection's buffer, while the polling below uses other connections, so
  // without the flush nothing would move.
  xcb_flush(display.connection);
  // The window manager keeps the size and puts its frame's corner where asked.
  return waitUntil([&] {
    const QRect now = activeClientArea();
    // The size must match exactly, but the frame may shift the corner: asked for (60, 40), a
    // client area at (62, 65) passes, one at y 100 does not.
    return now.size() == clientArea.size() && std::abs(now.x() - clientArea.x()) < 40 &&
           std::abs(now.y() - clientArea.y()) < 60;
  });
}

bool makeActiveWindowFullScreen(const QRect& monitor) {
  const auto window = activeWindow();
  if (!window) return false;
  Display display;
  // Zeroed at the start, so data32[2] names no second state to change.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = *window;
  message.type = display.atom("_NET_WM_STATE");
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = display.atom("_NET_WM_STATE_FULLSCREEN");
  message.data.data32[3] = 1;  // from an application
  // Sent to the root with the redirect mask, which is how it reaches the window manager rather
  // than the window.
  xcb_send_event(display.connection, 0, display.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(display.connection);
  return waitUntil([&] { return activeClientArea() == monitor; });
}

bool isBlend(QColor seen, QColor below, QColor colour, double opacity) {
  const auto near = [&](int seenChannel, int belowChannel, int colourChannel) {
    // White under black at opacity 0.16 gives 255 * 0.84 = 214.2, so 211 to 218 pass. The margin
    // of 4 absorbs rounding, and all three channels must fit.
    const double expected = belowChannel * (1 - opacity) + colourChannel * opacity;
    return std::abs(seenChannel - expected) <= 4;
  };
  return near(seen.red(), below.red(), colour.red()) && near(seen.green(), below.green(), colour.green()) &&
         near(seen.blue(), below.blue(), colour.blue());
}

std::string describe(QColor colour) { return colour.name().toStdString(); }

}  // namespace quellmar::testing
