#pragma once

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/input/HotKeyHandlerChain.h"

namespace quellmar::platform {

// Hot keys with scripted presses: a press runs the handler chain as the
// desktop would. Combinations can be marked as held by another client, and
// the next handler installation can be made to fail.
class FakeGlobalHotKeys final : public HotKeyHandlerChain {
 public:
  struct Combination {
    std::uint32_t virtualKeyCode = 0;
    std::uint32_t modifiers = 0;
    friend auto operator<=>(const Combination&, const Combination&) = default;
  };

  void holdElsewhere(Combination combination) { heldElsewhere_.insert(combination); }
  void failNextHandlerInstall(HotKeyStatus status) { handlerFailure_ = status; }

  // Presses a combination: runs the chain when it is registered here and
  // answers the status that ended the chain; none when nothing was run.
  std::optional<HotKeyStatus> press(Combination combination);
  // Sends a press of `id` through the chain, registered or not.
  HotKeyStatus dispatch(const HotKeyId& id);

  std::vector<Combination> registered() const;
  using HotKeyHandlerChain::handlerCount;

  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler handler) override;
  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

 private:
  struct Registration {
    HotKeyRef ref;
    Combination combination;
    HotKeyId id;
  };

  std::vector<Registration> registrations_;
  std::set<Combination> heldElsewhere_;
  std::optional<HotKeyStatus> handlerFailure_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
