#pragma once

#include <xcb/xcb.h>

#include <QSocketNotifier>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input/InputUnavailable.h"
#include "platform/input/linux/XcbHandles.h"

namespace quellmar::platform {

// The application's one X connection for keyboard and mouse, with the
// XKEYBOARD, XInput 2 and XTEST extensions. Its events are read on the main
// thread whenever the socket has data and handed to the listeners in order.
class XInputConnection {
 public:
  using Listener = std::function<void(const xcb_generic_event_t&)>;

  static std::expected<std::unique_ptr<XInputConnection>, InputUnavailable> open();
  XInputConnection(const XInputConnection&) = delete;
  XInputConnection& operator=(const XInputConnection&) = delete;

  xcb_connection_t* get() const { return connection_.get(); }
  xcb_window_t root() const { return root_; }
  std::uint8_t xkbFirstEvent() const { return xkbFirstEvent_; }
  std::uint8_t xinputOpcode() const { return xinputOpcode_; }
  std::int32_t coreKeyboard() const { return coreKeyboard_; }

  void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Told once, when the server goes away.
  void addLostListener(std::function<void()> listener) { lostListeners_.push_back(std::move(listener)); }
  bool isLost() const { return lost_; }

  // Waiting for a reply reads the events that came before it into xcb's
  // queue, where the socket notifier cannot see them: every call that waited
  // asks for them to be handled once the current handler returns.
  void scheduleDrain();
  // Whether the server has taken every request sent so far (a round trip).
  bool sync();

 private:
  XInputConnection() = default;
  void drain();
  void checkLost();

  XcbConnectionPtr connection_;
  xcb_window_t root_ = 0;
  std::uint8_t xkbFirstEvent_ = 0;
  std::uint8_t xinputOpcode_ = 0;
  std::int32_t coreKeyboard_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<Listener> listeners_;
  std::vector<std::function<void()>> lostListeners_;
  bool drainScheduled_ = false;
  bool draining_ = false;
  bool lost_ = false;
};

}  // namespace quellmar::platform
