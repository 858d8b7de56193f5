/*
 * Keeps registrations in a list that press searches by combination, handing the id it finds to the
 * inherited handler chain through dispatch. registerHotKey adds to the list and unregisterHotKey
 * takes out by ref, after which a press of that combination runs nothing.
 */
#include "platform/input/fake/FakeGlobalHotKeys.h"

#include <algorithm>

namespace quellmar::platform {

std::optional<HotKeyStatus> FakeGlobalHotKeys::press(Combination combination) {
  const auto found = std::ranges::find(registrations_, combination, &Registration::combination);
  if (found == registrations_.end()) return std::nullopt;
  return dispatch(found->id);
}

HotKeyStatus FakeGlobalHotKeys::dispatch(const HotKeyId& id) { return runHandlers(id); }

std::vector<FakeGlobalHotKeys::Combination> FakeGlobalHotKeys::registered() const {
  std::vector<Combination> out;
  for (const auto& registration : registrations_) out.push_back(registration.combination);
  return out;
}

std::expected<HotKeyHandlerRef, HotKeyStatus> FakeGlobalHotKeys::installHandler(Handler handler) {
  // The exchange clears the scripted failure, so it is spent on one call and the next install
  // reaches the chain.
  if (const auto failure = std::exchange(handlerFailure_, std::nullopt)) return std::unexpected(*failure);
  return HotKeyHandlerChain::installHandler(std::move(handler));
}

std::expected<HotKeyRef, HotKeyStatus> FakeGlobalHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                         std::uint32_t modifiers, HotKeyId id) {
  const Combination combination{virtualKeyCode, modifiers};
  // Keeps a combination in the list at most once, so press can stop at the first match.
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
