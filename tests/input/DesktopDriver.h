#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/linux/XcbHandles.h"

namespace quellmar {

// The adapters read the X connection from Qt's event loop: one for the
// whole program, made on first use.
void ensureEventLoop();
// Runs a desktop tool (xdotool, setxkbmap) while Qt's event loop turns, so
// our connection reads what the tool causes; fails the test on a bad exit.
void runTool(const std::string& program, const std::vector<std::string>& arguments);
// Turns the event loop until `done` or the time is up; answers `done()`.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));
// Turns the event loop for a while, for events that might still come.
void pumpFor(std::chrono::milliseconds duration);

// Another X client: holds grabs and owns a focused window that records the
// keys it gets.
class OtherClient {
 public:
  OtherClient();
  ~OtherClient();

  xcb_connection_t* get() const { return connection_.get(); }
  // Grabs a key on the root window; true when the server agreed.
  bool grabKey(xcb_keycode_t keycode, std::uint16_t modifiers);
  // Takes the whole keyboard, as a screen locker does.
  bool grabKeyboard();
  void ungrabKeyboard();
  // Maps a window, gives it the focus and records the key presses it gets.
  void showFocusedWindow();
  struct Press {
    xcb_keycode_t keycode;
    std::uint16_t state;
  };
  std::vector<Press> takePresses();
  xcb_keycode_t keycodeOf(std::string keyName) const;
  // Locks the core keyboard's group, as a layout switcher does.
  void lockGroup(std::uint8_t group);

 private:
  platform::XcbConnectionPtr connection_;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
};

}  // namespace quellmar
