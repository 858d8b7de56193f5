#pragma once

#include "platform/input/GlobalHotKeys.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/input/SyntheticKeys.h"

namespace quellmar::platform {

// What a session gets for a capability nothing serves there (the session's
// capabilities say why): every request is refused, nothing ever fires.

class UnservedHotKeys final : public GlobalHotKeys {
 public:
  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler) override { return HotKeyHandlerRef{0}; }
  void removeHandler(HotKeyHandlerRef) override {}
  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t, std::uint32_t, HotKeyId) override {
    return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  }
  void unregisterHotKey(HotKeyRef) override {}
};

class UnservedRawInput final : public RawInputMonitor {
 public:
  std::optional<RawMonitorRef> addMonitor(RawEventMask, Handler) override { return std::nullopt; }
  void removeMonitor(RawMonitorRef) override {}
  std::uint32_t keyDownCount() const override { return 0; }
  bool isKeyboardGrabbedElsewhere() override { return false; }
};

class UnservedSyntheticKeys final : public SyntheticKeys {
 public:
  std::expected<void, SyntheticKeyError> press(const KeyChord&) override {
    return std::unexpected(SyntheticKeyError::notSent);
  }
};

}  // namespace quellmar::platform
