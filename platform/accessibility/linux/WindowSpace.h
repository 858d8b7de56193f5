#pragma once

#include "platform/accessibility/AttributeValue.h"

#include <asio/awaitable.hpp>

#include <functional>
#include <optional>

namespace quellmar::platform {

class WindowPositions;
class Workspace;

// How the front window's accessibility coordinates lie on the screen.
struct WindowSpace {
  // The programs of an X11 window report screen coordinates (only those
  // that count from their window need `origin`); a Wayland program counts
  // every coordinate from its own surface.
  bool screenCoordinates = true;
  // Where the window's own coordinates start on the screen; none when it is
  // not known.
  std::optional<Point> origin;
  // The size of the window the compositor shows, title bar and borders
  // included, where the program draws them itself; none where the
  // compositor draws them around the program's surface.
  std::optional<Size> frameSize;
};

// How far inside a window of `frame` size a program's own coordinates
// start when they count from its content of `content` size: Qt draws its
// title bar and borders itself where the desktop draws none (GNOME), with
// equal borders left, right and below and the title bar above; none when
// the content fills the frame.
Point drawnDecorationInset(Size frame, Size content);

// Asked once per application and session, when its first rectangle is read.
using WindowSpaceSource = std::function<asio::awaitable<WindowSpace>()>;

// An X11 session: the active window's root position.
WindowSpaceSource x11WindowSpace(Workspace& workspace);

// A Wayland session: the focused window as its compositor places it, when
// it belongs to the frontmost application. Without `positions` (the
// compositor tells no one) rectangles stay window-relative: their sizes
// hold, their places are the window's own.
WindowSpaceSource waylandWindowSpace(Workspace& workspace, WindowPositions* positions);

}  // namespace quellmar::platform
