/*
 * Keeps handlers in installation order under refs counted up from 1, and offers a press to them
 * from the newest back until one claims it.
 */
#include "platform/input/HotKeyHandlerChain.h"

#include <ranges>

#include "platform/concurrency/MainThread.h"

namespace quellmar::platform {

std::expected<HotKeyHandlerRef, HotKeyStatus> HotKeyHandlerChain::installHandler(Handler handler) {
  assertMainThread();
  const auto ref = HotKeyHandlerRef{nextRef_++};
  handlers_.emplace_back(ref, std::move(handler));
  return ref;
}

void HotKeyHandlerChain::removeHandler(HotKeyHandlerRef handler) {
  assertMainThread();
  // Refs are not reused, so an unknown or already removed one erases nothing.
  std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

HotKeyStatus HotKeyHandlerChain::runHandlers(const HotKeyId& id) const {
  // A copy: a handler may register, unregister or remove handlers.
  const auto chain = handlers_;
  // With 1, 2 and 3 installed, 3 runs first; if it passes and 2 answers noError, 1 is not asked.
  for (const auto& [ref, handler] : std::views::reverse(chain)) {
    const HotKeyStatus status = handler(id);
    if (status != HotKeyStatusCode::eventNotHandled) return status;
  }
  return HotKeyStatusCode::eventNotHandled;
}

}  // namespace quellmar::platform
