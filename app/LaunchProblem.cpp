/*
 * Gives each reason the application cannot start a text for the user, and maps the input layer's
 * reasons onto those problems. A caller with an input failure goes through launchProblem first and
 * hands the result to message; other problems can go to message directly.
 */
#include "app/LaunchProblem.h"

#include <algorithm>
#include <utility>

namespace quellmar {
namespace {

using Reason = platform::InputUnavailableReason;

// The waylandUnreachable, noSessionBus and noAccessibilityBus rows are never reached through
// launchProblem, which yields only the X11 and display problems.
constexpr std::pair<LaunchProblem, std::u16string_view> messages[] = {
    {LaunchProblem::waylandUnreachable,
     u"Quellmar could not connect to the Wayland compositor that WAYLAND_DISPLAY names. Start it from inside your "
     u"running desktop session."},
    {LaunchProblem::noDisplay,
     u"Quellmar needs a graphical session and none is set (neither WAYLAND_DISPLAY nor DISPLAY). Start it from "
     u"inside your desktop session."},
    {LaunchProblem::displayUnreachable,
     u"Quellmar could not connect to the X11 display that DISPLAY names. Start it from inside your running X11 "
     u"desktop session."},
    {LaunchProblem::noSessionBus,
     u"Quellmar needs the session\u2019s D-Bus and this session has none. Log in through your desktop\u2019s login "
     u"screen, or start Quellmar with dbus-run-session."},
    {LaunchProblem::noAccessibilityBus,
     u"Quellmar reads text fields through the desktop\u2019s accessibility bus, which is not installed. Install "
     u"at-spi2-core, then log out and back in."},
    {LaunchProblem::noXkb,
     u"Quellmar needs the X server\u2019s XKEYBOARD extension, which this display lacks. Start Quellmar in a desktop "
     u"session on a standard Xorg server."},
    {LaunchProblem::noXInput2,
     u"Quellmar needs XInput 2.1 from the X server, which this display lacks. Start Quellmar in a desktop session on "
     u"a standard Xorg server."},
    {LaunchProblem::noXTest,
     u"Quellmar needs the X server\u2019s XTEST extension, which this display lacks. Start Quellmar in a desktop "
     u"session on a standard Xorg server."},
};

}  // namespace

std::u16string_view message(LaunchProblem problem) {
  // The row is read without a check for the end, so every LaunchProblem needs one in `messages`.
  // The view points at a string literal and stays valid for the life of the program.
  return std::ranges::find(messages, problem, &std::pair<LaunchProblem, std::u16string_view>::first)->second;
}

LaunchProblem launchProblem(Reason reason) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new Reason here.
  switch (reason) {
    case Reason::noDisplay: return LaunchProblem::noDisplay;
    // X11 input is never asked for in a Wayland session.
    case Reason::wayland: return LaunchProblem::displayUnreachable;
    case Reason::connectionFailed: return LaunchProblem::displayUnreachable;
    case Reason::noXkb: return LaunchProblem::noXkb;
    case Reason::noXInput2: return LaunchProblem::noXInput2;
    case Reason::noXTest: return LaunchProblem::noXTest;
  }
  // Reached only by a value that matches none of the cases; it reads as a display that could not
  // be connected to.
  return LaunchProblem::displayUnreachable;
}

}  // namespace quellmar
