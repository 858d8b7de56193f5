/*
 * Opens the X connection that the input classes share and passes its events to their listeners
 * from the Qt event loop. Opening checks the session, the display and the extensions in turn, and
 * sets up the socket notifier last. Events reach drain when the socket becomes readable, or
 * through scheduleDrain after a call that may have queued some unseen. Both drain and sync then
 * look for a lost connection, which is reported to the lost listeners once.
 */
#include "platform/input/linux/XInputConnection.h"

#include <xcb/xinput.h>
#include "platform/input/linux/XcbXkb.h"
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <QTimer>

#include "platform/log/Logger.h"
#include "platform/util/Environment.h"
#include "platform/util/linux/X11Display.h"

namespace quellmar::platform {
namespace {

std::unexpected<InputUnavailable> unavailable(InputUnavailableReason reason, std::string_view detail = {}) {
  return std::unexpected(InputUnavailable(reason, detail));
}

}  // namespace

std::expected<std::unique_ptr<XInputConnection>, InputUnavailable> XInputConnection::open() {
  if (isWaylandSession())
    return unavailable(InputUnavailableReason::wayland);
  const std::string display(environmentVariable("DISPLAY"));
  if (display.empty()) return unavailable(InputUnavailableReason::noDisplay);

  std::unique_ptr<XInputConnection> self(new XInputConnection);
  int screenNumber = 0;
  // xcb_connect returns an object even when it fails, so the error is asked for separately. That
  // object must be disconnected as well, which self does on an early return.
  self->connection_.reset(xcb_connect(display.c_str(), &screenNumber));
  xcb_connection_t* c = self->connection_.get();
  if (const int error = xcb_connection_has_error(c))
    return unavailable(InputUnavailableReason::connectionFailed, display + ", xcb error " + std::to_string(error));

  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // A display such as ":0.1" names screen 1, reached by one step along the list; rem is 0 when the
  // list ends too soon.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return unavailable(InputUnavailableReason::connectionFailed, display + ": no such screen");
  self->root_ = screens.data->root;

  std::uint16_t xkbMajor = 0, xkbMinor = 0;
  std::uint8_t xkbBaseError = 0;
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &xkbMajor, &xkbMinor,
                                   &self->xkbFirstEvent_, &xkbBaseError))
    return unavailable(InputUnavailableReason::noXkb);
  self->coreKeyboard_ = xkb_x11_get_core_keyboard_device_id(c);
  if (self->coreKeyboard_ < 0) return unavailable(InputUnavailableReason::noXkb, "no core keyboard");

  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
  if (!xinput || !xinput->present) return unavailable(InputUnavailableReason::noXInput2);
  // XInput 2 events come as generic events carrying this opcode, which is how X11RawMonitor knows
  // them from other extensions'.
  self->xinputOpcode_ = xinput->major_opcode;
  // Raw events reach every client regardless of grabs from XInput 2.1 on.
  const auto version = replyOf<xcb_input_xi_query_version_reply_t>(
      c, xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, 2, 2));
  // Versions 1.x and 2.0 are refused; 2.1 and anything higher pass.
  if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
    return unavailable(InputUnavailableReason::noXInput2, "XInput 2.1 or later is needed");

  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
  if (!xtest || !xtest->present) return unavailable(InputUnavailableReason::noXTest);

  self->notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
  // The raw pointer stays valid when the unique pointer moves to the caller, and the notifier is
  // owned by the object it calls.
  QObject::connect(self->notifier_.get(), &QSocketNotifier::activated, [raw = self.get()] { raw->drain(); });
  return self;
}

void XInputConnection::scheduleDrain() {
  if (drainScheduled_ || lost_) return;
  drainScheduled_ = true;
  // With the notifier as context, the call is dropped if the connection is destroyed before the
  // timer fires.
  QTimer::singleShot(0, notifier_.get(), [this] { drain(); });
}

bool XInputConnection::sync() {
  xcb_connection_t* c = connection_.get();
  // The focus itself is of no interest: the server handles a client's requests in order, so a
  // reply to this one shows that it has got through those before it.
  const auto focus = replyOf<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
  scheduleDrain();
  checkLost();
  return focus != nullptr;
}

void XInputConnection::drain() {
  // Cleared before the loop, so that a listener that waits for a reply can schedule the next
  // drain.
  drainScheduled_ = false;
  // A listener's round trip schedules a drain of its own rather than
  // handing events to listeners that are still running.
  if (draining_ || lost_) return;
  draining_ = true;
  // The event is freed after the last listener returns; a listener must copy what it wants to
  // keep.
  while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
    for (const auto& listener : listeners_) listener(*event);
  }
  draining_ = false;
  // Polling gives null for an empty queue and for a broken connection alike; this tells them
  // apart.
  checkLost();
}

void XInputConnection::checkLost() {
  if (lost_ || !xcb_connection_has_error(connection_.get())) return;
  // Set before the listeners run, so they see isLost as true and a nested check returns at once.
  lost_ = true;
  // A closed socket stays readable and would wake the notifier over and over.
  notifier_->setEnabled(false);
  Logger::app().error("Lost the X display: the shortcut and the double tap stop working");
  for (const auto& listener : lostListeners_) listener();
}

}  // namespace quellmar::platform
