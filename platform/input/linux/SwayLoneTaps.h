#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "platform/input/KeyboardMap.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/util/linux/SwayIpc.h"

namespace quellmar::platform {

// The only raw keyboard events a client can have on sway: lone taps of the
// modifier keys. Each modifier key is bound with `bindcode --release` to a
// nop, which sway runs when the key is let go after no other key went down
// while it was held (so not for Ctrl+End). A tap reaches the flags monitors
// as its modifier going down and up at the moment sway reports it, on a
// clock of milliseconds since the monitor was made; no other key and no
// mouse button is seen, so keyDownCount stays 0. Bound while a flags
// monitor is installed, and again after a reload of sway's configuration.
class SwayLoneTaps final : public RawInputMonitor {
 public:
  struct ModifierKey {
    NativeKeycode keycode = 0;
    // The EventFlag bit of the key's modifier.
    std::uint32_t flag = 0;
  };

  SwayLoneTaps(SwayIpc& ipc, const KeyboardMap& keyboard);
  ~SwayLoneTaps() override;

  std::optional<RawMonitorRef> addMonitor(RawEventMask mask, Handler handler) override;
  void removeMonitor(RawMonitorRef monitor) override;
  std::uint32_t keyDownCount() const override { return 0; }
  // A locked screen runs no bindings: nothing reaches the monitors then.
  bool isKeyboardGrabbedElsewhere() override { return false; }

  // The left and right Shift, Control, Alt and Super keys of `keyboard`.
  static std::vector<ModifierKey> modifierKeys(const KeyboardMap& keyboard);

 private:
  bool hasFlagsMonitor() const;
  bool bind();
  void unbind();
  void handleBinding(const nlohmann::json& event);
  EventTime now() const;

  SwayIpc& ipc_;
  const KeyboardMap& keyboard_;
  std::map<std::uint64_t, std::pair<RawEventMask, Handler>> monitors_;
  std::uint64_t nextRef_ = 1;
  std::vector<ModifierKey> bound_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  Subscription bindings_;
  Subscription reloads_;
};

}  // namespace quellmar::platform
