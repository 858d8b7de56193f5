#include "platform/input/fake/FakeGlobalHotKeys.h"

#include <algorithm>
#include <ranges>

namespace quellmar::platform {

std::optional<HotKeyStatus> FakeGlobalHotKeys::press(Combination combination) {
  const auto found = std::ranges::find(registrations_, combination, &Registration::combination);
  if (found == registrations_.end()) return std::nullopt;
  return dispatch(found->id);
}

HotKeyStatus FakeGlobalHotKeys::dispatch(const HotKeyId& id) {
  // A copy: a handler may install or remove handlers while it runs.
  const auto chain = handlers_;
  for (const auto& [ref, handler] : std::views::reverse(chain)) {
    const HotKeyStatus status = handler(id);
    if (status != HotKeyStatusCode::eventNotHandled) return status;
  }
  return HotKeyStatusCode::eventNotHandled;
}

std::vector<FakeGlobalHotKeys::Combination> FakeGlobalHotKeys::registered() const {
  std::vector<Combination> out;
  for (const auto& registration : registrations_) out.push_back(registration.combination);
  return out;
}

std::expected<HotKeyHandlerRef, HotKeyStatus> FakeGlobalHotKeys::installHandler(Handler handler) {
  if (const auto failure = std::exchange(handlerFailure_, std::nullopt)) return std::unexpected(*failure);
  const auto ref = HotKeyHandlerRef{nextRef_++};
  handlers_.emplace_back(ref, std::move(handler));
  return ref;
}

void FakeGlobalHotKeys::removeHandler(HotKeyHandlerRef handler) {
  std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

std::expected<HotKeyRef, HotKeyStatus> FakeGlobalHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                         std::uint32_t modifiers, HotKeyId id) {
  const Combination combination{virtualKeyCode, modifiers};
  if (heldElsewhere_.contains(combination) ||
      std::ranges::find(registrations_, combination, &Registration::combination) != registrations_.end())
    return std::unexpected(HotKeyStatusCode::hotKeyExists);
  const auto ref = HotKeyRef{nextRef_++};
  registrations_.push_back({ref, combination, id});
  return ref;
}

void FakeGlobalHotKeys::unregisterHotKey(HotKeyRef hotKey) {
  std::erase_if(registrations_, [hotKey](const Registration& r) { return r.ref == hotKey; });
}

}  // namespace quellmar::platform
