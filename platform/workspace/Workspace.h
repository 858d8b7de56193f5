#pragma once

#include "platform/accessibility/AttributeValue.h"
#include "platform/observation/Subscription.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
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
  // The active window (an X11 window id).
  std::uint32_t window = 0;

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
};

// The X11 workspace on its own connection to DISPLAY. Fails, described,
// without DISPLAY, on a Wayland session, or when the display cannot be opened.
std::expected<std::unique_ptr<Workspace>, std::string> makeX11Workspace();

}  // namespace quellmar::platform
