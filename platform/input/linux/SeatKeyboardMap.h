#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/input/KeyboardMap.h"
#include "platform/input/linux/XkbLayout.h"
#include "platform/observation/Observable.h"
#include "platform/util/linux/WaylandClient.h"

class QSocketNotifier;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;

namespace quellmar::platform {

// The keymap the Wayland compositor gives its seat's keyboard, read on a
// connection of its own and kept current as the compositor sends a new one
// (a changed layout setting). Where the seat has no keyboard yet, the
// keymap xkbcommon builds from its defaults (XKB_DEFAULT_LAYOUT and the
// rest) stands in until one comes. Its first group counts as active: a
// client without a focused window is not told of group switches. Main
// thread only.
class SeatKeyboardMap final : public KeyboardMap {
 public:
  // None when the compositor cannot be reached within `limit`, or no keymap
  // can be built at all.
  static std::unique_ptr<SeatKeyboardMap> create(std::chrono::milliseconds limit);
  ~SeatKeyboardMap() override;

  std::optional<std::uint32_t> virtualKeyCode(NativeKeycode keycode) const override;
  std::optional<NativeKeycode> nativeKeycode(std::uint32_t virtualKeyCode) const override;
  std::string keyText(std::uint32_t virtualKeyCode) const override;
  std::string keySymbolName(std::uint32_t virtualKeyCode) const override;
  Subscription observeLayoutChanges(std::function<void()> observer) const override;

  // Whether the keymap is the seat keyboard's, not the stand-in.
  bool isFromSeat() const { return fromSeat_; }

 private:
  SeatKeyboardMap() = default;
  // Takes a keymap in xkbcommon's text form; false when it does not compile.
  bool takeKeymap(const char* text);
  bool takeDefaultKeymap();
  void dispatch();

  XkbContextPtr context_;
  std::optional<XkbLayout> layout_;
  bool fromSeat_ = false;
  Observable<std::uint64_t> keymaps_{0};
  WaylandDisplayPtr display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;

  friend struct SeatListeners;
};

}  // namespace quellmar::platform
