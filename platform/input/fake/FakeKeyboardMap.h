#pragma once

#include <map>
#include <string>

#include "platform/input/KeyboardMap.h"
#include "platform/observation/Observable.h"

namespace quellmar::platform {

// A scripted layout: what each virtual key code types. Each scripted key
// sits at the native keycode `nativeKeycodeOf(code)`.
class FakeKeyboardMap final : public KeyboardMap {
 public:
  using Layout = std::map<std::uint32_t, std::string>;

  explicit FakeKeyboardMap(Layout layout = qwerty());

  // The letter and digit rows of a US layout, and a French one.
  static Layout qwerty();
  static Layout azerty();
  static constexpr NativeKeycode nativeKeycodeOf(std::uint32_t virtualKeyCode) { return virtualKeyCode + 8; }

  // Switches to `layout` and tells the observers.
  void setLayout(Layout layout);

  std::optional<std::uint32_t> virtualKeyCode(NativeKeycode keycode) const override;
  std::optional<NativeKeycode> nativeKeycode(std::uint32_t virtualKeyCode) const override;
  std::string keyText(std::uint32_t virtualKeyCode) const override;
  std::string keySymbolName(std::uint32_t virtualKeyCode) const override;
  Subscription observeLayoutChanges(std::function<void()> observer) const override;

 private:
  Layout layout_;
  // Counts the switches, so that each one tells the observers.
  Observable<std::uint64_t> switches_{0};
};

}  // namespace quellmar::platform
