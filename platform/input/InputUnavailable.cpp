#include "platform/input/InputUnavailable.h"

namespace quellmar::platform {

std::string InputUnavailable::message() const {
  switch (reason) {
    case Reason::noDisplay:
      return "Quellmar's shortcut and double tap need an X11 display, and none is set.";
    case Reason::wayland:
      return "Quellmar's shortcut and double tap work only in an X11 session, not under Wayland.";
    case Reason::connectionFailed:
      return "Quellmar could not connect to the X11 display, so its shortcut and double tap are off.";
    case Reason::noXkb:
      return "The X11 display lacks the XKEYBOARD extension, so Quellmar's shortcut and double tap are off.";
    case Reason::noXInput2:
      return "The X11 display lacks XInput 2, so Quellmar's shortcut and double tap are off.";
    case Reason::noXTest:
      return "The X11 display lacks the XTEST extension, so Quellmar's shortcut and double tap are off.";
  }
  return {};
}

std::string InputUnavailable::description() const { return describedCase(reason, detail); }

}  // namespace quellmar::platform
