#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input/HotKeyHandlerChain.h"
#include "platform/input/KeyboardMap.h"
#include "platform/util/linux/SwayIpc.h"

namespace quellmar::platform {

// Hot keys on sway: each combination is a runtime `bindcode` of sway's
// default mode whose command is a `nop` naming it, and its presses come
// back as sway's binding events. A key code binding comes before the
// user's key symbol bindings of the same key and leaves them in place; a
// reload of sway's configuration drops ours, so they are bound anew.
class SwayHotKeys final : public HotKeyHandlerChain {
 public:
  SwayHotKeys(SwayIpc& ipc, const KeyboardMap& keyboard);
  ~SwayHotKeys() override;

  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

  // The key part of a bindcode command for a combination ("Ctrl+Mod4+65");
  // none when this keyboard has no such key.
  static std::optional<std::string> combination(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                                std::uint32_t modifiers);

 private:
  struct Registration {
    HotKeyRef ref;
    std::string combination;
    HotKeyId id;
  };

  static std::string tokenOf(const Registration& registration);
  bool bind(const Registration& registration);
  void bindAll();
  void handleBinding(const nlohmann::json& event);

  SwayIpc& ipc_;
  const KeyboardMap& keyboard_;
  std::vector<Registration> registrations_;
  std::uint64_t nextRef_ = 1;
  Subscription bindings_;
  Subscription reloads_;
};

}  // namespace quellmar::platform
