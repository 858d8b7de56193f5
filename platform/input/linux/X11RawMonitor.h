#pragma once

#include <xcb/xcb.h>

#include <array>
#include <map>
#include <optional>
#include <set>

#include "platform/input/RawInputMonitor.h"
#include "platform/input/linux/XInputConnection.h"
#include "platform/input/linux/XkbKeyboardMap.h"

namespace quellmar::platform {

// The session's keys and buttons as XInput 2 raw events on the root window,
// which every client gets, whoever holds a grab. The modifier keys held are
// followed from the events themselves and checked against the server's key
// state, so a release that never arrived cannot leave a modifier stuck.
class X11RawMonitor final : public RawInputMonitor {
 public:
  X11RawMonitor(XInputConnection& connection, XkbKeyboardMap& keyboard);

  std::optional<RawMonitorRef> addMonitor(RawEventMask mask, Handler handler) override;
  void removeMonitor(RawMonitorRef monitor) override;
  std::uint32_t keyDownCount() const override { return keyDowns_; }
  bool isKeyboardGrabbedElsewhere() override;

 private:
  // A modifier or lock key held down.
  struct HeldKey {
    // Its EventFlag bit, 0 for a lock, AltGr and the like.
    std::uint32_t flag;
    // How many raw key events had been handled when it went down.
    std::uint64_t since;
  };

  bool select(bool raw);
  void handle(const xcb_generic_event_t& event);
  void keyChanged(xcb_keycode_t keycode, bool down, EventTime time);
  void deliver(const RawInputEvent& event);
  std::uint32_t heldFlags() const;
  // Asks the server which keys are down; the answer is applied once every
  // event before it has been handled.
  void askKeyState();
  void applyKeyState();
  void seedHeldKeys();

  XInputConnection& connection_;
  XkbKeyboardMap& keyboard_;
  std::map<std::uint64_t, std::pair<RawEventMask, Handler>> monitors_;
  std::uint64_t nextRef_ = 1;
  bool selected_ = false;
  std::uint32_t keyDowns_ = 0;
  std::uint64_t keyEvents_ = 0;
  std::map<xcb_keycode_t, HeldKey> held_;
  // Keys the server's answer showed up before their release arrived (it may
  // still be on its way, or lost).
  std::set<xcb_keycode_t> healed_;
  std::optional<xcb_query_keymap_cookie_t> keyStateQuery_;
  std::uint64_t keyStateAskedAt_ = 0;
};

}  // namespace quellmar::platform
