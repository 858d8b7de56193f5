#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/input/GlobalHotKeys.h"

namespace quellmar::platform {

// Hot keys served by two adapters: the correction shortcut (hot key 1) by
// one, every other hot key (the cancel key) by the other. A handler is
// installed with both; each press comes from the adapter that holds its
// combination. Main thread only.
class SplitHotKeys final : public GlobalHotKeys {
 public:
  static constexpr std::uint32_t correctionShortcut = 1;

  SplitHotKeys(std::unique_ptr<GlobalHotKeys> shortcut, std::unique_ptr<GlobalHotKeys> others)
      : shortcut_(std::move(shortcut)), others_(std::move(others)) {}
  ~SplitHotKeys() override;

  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler handler) override;
  void removeHandler(HotKeyHandlerRef handler) override;
  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

 private:
  std::unique_ptr<GlobalHotKeys> shortcut_;
  std::unique_ptr<GlobalHotKeys> others_;
  std::uint64_t nextRef_ = 1;
  std::map<std::uint64_t, std::pair<HotKeyHandlerRef, HotKeyHandlerRef>> handlers_;
  std::map<std::uint64_t, std::pair<GlobalHotKeys*, HotKeyRef>> hotKeys_;
};

}  // namespace quellmar::platform
