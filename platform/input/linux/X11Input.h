#pragma once

#include <expected>
#include <memory>

#include "platform/input/GlobalHotKeys.h"
#include "platform/input/InputUnavailable.h"
#include "platform/input/KeyboardMap.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/input/SyntheticKeys.h"

namespace quellmar::platform {

// The keyboard and mouse of an X11 session on one connection of their own:
// the keyboard map, hot keys, the raw monitor and synthetic keys. Made once
// by the application on the main thread, which must run a Qt event loop;
// everything it hands out is used there.
class X11Input {
 public:
  // Fails, described, without a display, under Wayland, or without the
  // XKEYBOARD, XInput 2.1 or XTEST extensions.
  static std::expected<std::unique_ptr<X11Input>, InputUnavailable> create();
  ~X11Input();
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;

  KeyboardMap& keyboard();
  GlobalHotKeys& hotKeys();
  RawInputMonitor& rawMonitor();
  SyntheticKeys& syntheticKeys();

  // False once the display server has gone away: monitors have ended, and
  // hot keys and synthetic keys fail.
  bool isConnected() const;

 private:
  struct Parts;
  explicit X11Input(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace quellmar::platform
