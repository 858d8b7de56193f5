#pragma once

// What the overlay tests read and do on the session's screen, in screen
// (device) pixels as the accessibility layer and the X server count them.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::testing {

// The screen's pixels in `area`, as the X server shows them.
QImage grabScreen(const QRect& area);

// The X window that is active now.
std::optional<std::uint32_t> activeWindow();
// Moves and sizes the active window's client area (xdotool), then waits
// until the window manager has done it.
bool placeActiveWindow(const QRect& clientArea);
// Asks the window manager to show the active window full screen and waits
// until it covers `monitor`.
bool makeActiveWindowFullScreen(const QRect& monitor);

// Whether `seen` is `below` with `colour` laid over it at `opacity`.
bool isBlend(QColor seen, QColor below, QColor colour, double opacity);
std::string describe(QColor colour);

}  // namespace quellmar::testing
