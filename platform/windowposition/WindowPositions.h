#pragma once

#include "platform/accessibility/AttributeValue.h"

#include <asio/awaitable.hpp>

#include <optional>
#include <sys/types.h>

namespace quellmar::platform {

// The focused window as the compositor places it, in the desktop's logical
// pixels.
struct FrontWindow {
  pid_t processID = 0;
  // An Xwayland window: its programs report real screen coordinates.
  bool isX11 = false;
  // What the user sees of the window.
  Rect frame;
  // Where the window's own surface starts: a Wayland program's window-
  // relative coordinates count from here.
  Point surfaceOrigin;

  friend bool operator==(const FrontWindow&, const FrontWindow&) = default;
};

// Where the window in front lies on the screen, which a Wayland program
// cannot tell about itself: only its compositor knows. Main thread only.
class WindowPositions {
 public:
  WindowPositions() = default;
  WindowPositions(const WindowPositions&) = delete;
  WindowPositions& operator=(const WindowPositions&) = delete;
  virtual ~WindowPositions() = default;

  // The focused window, asked afresh; none when no window has the focus or
  // the compositor did not answer in time.
  virtual asio::awaitable<std::optional<FrontWindow>> frontWindow() = 0;
};

}  // namespace quellmar::platform
