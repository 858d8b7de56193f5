#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>

namespace quellmar::testing {

// The desktop tests/support/wayland-session runs the test in.
enum class Compositor { sway, kwin, gnome };

// The session's compositor; none outside a Wayland session.
std::optional<Compositor> waylandCompositor();
const char* compositorName(Compositor compositor);

// Sends a line to the session's test keyboard (support/keyboard/KeyStrokes.h:
// "type TEXT", "key ctrl+End", "press Control_L") and returns once its keys
// are with the compositor; false when the keyboard did not take it in 5 s.
bool sendKeys(const std::string& line);

// The process whose window has the compositor's keyboard focus; none.
std::optional<pid_t> waylandFrontProcess();

// Where the window of process `pid` lies on the screen, as the user sees
// it (logical pixels); none when the process has no ordinary window (a
// layer surface is none).
struct WindowFrame {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<WindowFrame> waylandWindowFrame(pid_t pid);

// The notices GNOME Shell was given since the session started, as its
// test extension tells them (JSON: title, body, buttons, urgency, shown as
// a banner); none outside GNOME.
std::optional<std::string> gnomeShellNotices();

// Gives the window of process `pid` the focus, as a click on it would.
bool activateWaylandWindow(pid_t pid);

// The whole screen as the compositor shows it, saved as a PNG at `path`.
std::expected<void, std::string> saveWaylandScreenshot(const std::string& path);

}  // namespace quellmar::testing
