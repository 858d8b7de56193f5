/*
 * Finds where the front window's own coordinates start on the screen, with one source for each
 * kind of session. The sources look the window up anew each time they are awaited, and they keep a
 * reference to the workspace and the positions pointer, so both must outlive them.
 */
#include "platform/accessibility/linux/WindowSpace.h"

#include "platform/log/Logger.h"
#include "platform/windowposition/WindowPositions.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace quellmar::platform {

Point drawnDecorationInset(Size frame, Size content) {
  if (frame.width < content.width || frame.height < content.height) return {0, 0};
  // A frame of 820 by 640 around content of 800 by 600 gives a border of 10 and a top of 640 - 600
  // - 10 = 30.
  const double border = (frame.width - content.width) / 2;
  return {border, std::max(0.0, frame.height - content.height - border)};
}

WindowSpaceSource x11WindowSpace(Workspace& workspace) {
  return [&workspace]() -> asio::awaitable<WindowSpace> {
    const auto front = workspace.frontmostApplication();
    co_return WindowSpace{.screenCoordinates = true,
                          .origin = front ? workspace.rootPosition(front->window) : std::nullopt};
  };
}

WindowSpaceSource waylandWindowSpace(Workspace& workspace, WindowPositions* positions) {
  return [&workspace, positions]() -> asio::awaitable<WindowSpace> {
    // A zero origin leaves coordinates as the program gave them; no origin would mean that the
    // place is unknown.
    if (!positions) co_return WindowSpace{.screenCoordinates = false, .origin = Point{0, 0}};
    const auto window = co_await positions->frontWindow();
    const auto front = workspace.frontmostApplication();
    // Focus can move while frontWindow is awaited, so the two answers must name the same process.
    // Without a frontmost application the window is accepted.
    if (!window || (front && front->processID != window->processID)) {
      Logger::overlay().info("The focused window is not the frontmost application's");
      co_return WindowSpace{.screenCoordinates = false, .origin = std::nullopt};
    }
    // A surface that starts inside its frame has the title bar and borders
    // drawn around it by the compositor (KWin); only without them does a
    // program draw its own.
    const bool framedByCompositor =
        window->surfaceOrigin.x > window->frame.minX() || window->surfaceOrigin.y > window->frame.minY();
    co_return WindowSpace{.screenCoordinates = window->isX11,
                          .origin = window->surfaceOrigin,
                          .frameSize = window->isX11 || framedByCompositor ? std::nullopt
                                                                          : std::optional(window->frame.size)};
  };
}

}  // namespace quellmar::platform
