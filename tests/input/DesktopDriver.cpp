/*
 * Lets a test act on an X11 desktop from outside: it runs command-line tools and plays a second X
 * client that grabs keys, takes the focus and collects key presses. Waiting goes through
 * pumpUntil, which keeps Qt's events flowing in the test's own process meanwhile. OtherClient has
 * a connection of its own, so the server treats its grabs as another program's. Its methods that
 * change grabs, focus or layout end by waiting for a server reply, so the change is in force when
 * they return.
 */
#include "DesktopDriver.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/input/linux/XcbXkb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstring>
#include <thread>

namespace quellmar {

using platform::XcbPtr;

// Qt keeps references to argc and argv for the life of the application, so they are static too.
// Later calls find the same application.
void ensureEventLoop() {
  static int argc = 1;
  static char name[] = "tests_input";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// A failed assertion returns from this function only; the calling test goes on unless it checks
// for fatal failures.
void runTool(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.start(QString::fromStdString(program), list);
  const bool finished = pumpUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(15));
  if (!finished) process.kill();
  ASSERT_TRUE(finished) << program << " did not finish";
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << program;
  ASSERT_EQ(process.exitCode(), 0) << program << ": " << process.readAllStandardError().toStdString();
  // What the tool caused is on its way to us; let it arrive.
  pumpFor(std::chrono::milliseconds(80));
}

// The condition is tested before the clock, so one that already holds succeeds without handling
// any event.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  ensureEventLoop();
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    // processEvents returns at once when nothing is pending; the pause keeps the wait from
    // spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pumpFor(std::chrono::milliseconds duration) {
  QElapsedTimer timer;
  timer.start();
  // The extra second lets the condition end the wait, not the limit: 80 ms ends at 80, well before
  // 1080.
  pumpUntil([&] { return timer.elapsed() >= duration.count(); }, duration + std::chrono::seconds(1));
}

OtherClient::OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
}

OtherClient::~OtherClient() {
  if (window_) xcb_destroy_window(connection_.get(), window_);
  // The destroy request is only buffered until this flush sends it.
  xcb_flush(connection_.get());
}

// False when the server refuses, as it does if another client already holds this key with these
// modifiers.
bool OtherClient::grabKey(xcb_keycode_t keycode, std::uint16_t modifiers) {
  XcbPtr<xcb_generic_error_t> error(xcb_request_check(
      get(), xcb_grab_key_checked(get(), 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
  return !error;
}

bool OtherClient::grabKeyboard() {
  XcbPtr<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
      get(), xcb_grab_keyboard(get(), 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  // A keyboard held by another client comes back as a status in a valid reply, not as an error, so
  // both are checked.
  return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

void OtherClient::ungrabKeyboard() {
  xcb_ungrab_keyboard(get(), XCB_CURRENT_TIME);
  XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(get(), xcb_get_input_focus(get()), nullptr));
}

void OtherClient::showFocusedWindow() {
  window_ = xcb_generate_id(get());
  const std::uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(get(), XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
  xcb_map_window(get(), window_);
  xcb_flush(get());
  // The window manager maps it; then it may take the focus.
  pumpUntil([&] {
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(get(), xcb_get_window_attributes(get(), window_), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  });
  // The server rejects focus on a window that is not yet viewable, hence the wait above.
  xcb_set_input_focus(get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
  XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(get(), xcb_get_input_focus(get()), nullptr));
}

// Empties the queue without waiting, so a press is returned once and must have arrived before the
// call.
std::vector<OtherClient::Press> OtherClient::takePresses() {
  std::vector<Press> presses;
  while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(get())}) {
    // The mask clears the bit that marks events sent by a client: 0x82 becomes 2, a key press.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) continue;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
    presses.push_back({key->detail, key->state});
  }
  return presses;
}

xcb_keycode_t OtherClient::keycodeOf(std::string keyName) const {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_x11_setup_xkb_extension(get(), 1, 0, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(context, get(), xkb_x11_get_core_keyboard_device_id(get()), XKB_KEYMAP_COMPILE_NO_FLAGS);
  const xkb_keycode_t keycode = keymap ? xkb_keymap_key_by_name(keymap, keyName.c_str()) : 0;
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return static_cast<xcb_keycode_t>(keycode);
}

}  // namespace quellmar

namespace quellmar {

// Groups count from zero, so 1 locks the second layout. Modifier locks and latches stay untouched.
void OtherClient::lockGroup(std::uint8_t group) {
  xkb_x11_setup_xkb_extension(get(), 1, 0, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
  XcbPtr<xcb_generic_error_t> error(xcb_request_check(
      get(), xcb_xkb_latch_lock_state_checked(get(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0)));
  ASSERT_FALSE(error);
}

}  // namespace quellmar
