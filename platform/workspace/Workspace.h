#pragma once

#include "platform/accessibility/AttributeValue.h"
#include "platform/observation/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quellmar::platform {

// The application whose window is active.
struct RunningApplication {
  pid_t processID = 0;
  // The desktop-entry id ("org.gnome.TextEditor"): the window's
  // _GTK_APPLICATION_ID, else the installed entry matching its WM_CLASS;
  // none when neither names one.
  std::optional<std::string> bundleID;
  // The active window (an X11 window id); 0 on Wayland, where clients
  // share no window ids.
  std::uint32_t window = 0;
  // The active window's title, as its accessible frame names it: with the
  // process, what tells a Wayland compositor's windows apart. Empty on X11.
  std::string windowTitle = {};

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The desktop's windows as the field reader and the overlay need them: which
// application is in front, when that changes, and where a window lies on
// the screen. Links and the Trash are not here. Main thread only.
class Workspace {
 public:
  Workspace() = default;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  virtual ~Workspace() = default;

  // The frontmost application, read afresh: the owner of the active window
  // (_NET_ACTIVE_WINDOW, its _NET_WM_PID, else the X-Resource client id).
  // None without an active window or when its process is unknown.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;

  // Calls `onActivate` on the main thread each time the active window comes
  // to belong to another process (none: no application is in front).
  virtual Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) = 0;

  // The top-left corner of `window` in root (screen) coordinates.
  virtual std::optional<Point> rootPosition(std::uint32_t window) = 0;

  // Where `window` lies on the screen with the frame its window manager
  // draws around it (_NET_FRAME_EXTENTS), in root coordinates and device
  // pixels; none when the window is gone or not on the screen.
  virtual std::optional<Rect> windowFrame(std::uint32_t window) = 0;

  // The part of the screen that windows may cover, without the desktop's
  // panels (_NET_WORKAREA of the current desktop, else the whole root
  // window), in device pixels.
  virtual std::optional<Rect> workArea() = 0;
};

}  // namespace quellmar::platform
