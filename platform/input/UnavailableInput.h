#pragma once

#include "platform/input/GlobalHotKeys.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/input/SyntheticKeys.h"

namespace quellmar::platform {

// The keyboard and mouse of a session that gives none (no X11 input): hot
// keys are refused, monitors cannot be made and keys are not sent, so
// whatever uses them fails the way it does when the server goes away.
class UnavailableInput final : public GlobalHotKeys, public RawInputMonitor, public SyntheticKeys {
 public:
  UnavailableInput() = default;

  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(GlobalHotKeys::Handler) override {
    return std::unexpected(HotKeyStatusCode::connectionLost);
  }
  void removeHandler(HotKeyHandlerRef) override {}
  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t, std::uint32_t, HotKeyId) override {
    return std::unexpected(HotKeyStatusCode::connectionLost);
  }
  void unregisterHotKey(HotKeyRef) override {}

  std::optional<RawMonitorRef> addMonitor(RawEventMask, RawInputMonitor::Handler) override { return std::nullopt; }
  void removeMonitor(RawMonitorRef) override {}
  std::uint32_t keyDownCount() const override { return 0; }
  bool isKeyboardGrabbedElsewhere() override { return false; }

  std::expected<void, SyntheticKeyError> press(const KeyChord&) override {
    return std::unexpected(SyntheticKeyError::notSent);
  }
};

}  // namespace quellmar::platform
