/*
 * Holds an ordered list of handlers that install and remove edit, and that run offers a press to.
 */
#include "platform/input/HotKeyHandlers.h"

#include <ranges>

namespace quellmar::platform {

HotKeyHandlerRef HotKeyHandlers::install(GlobalHotKeys::Handler handler) {
  const auto ref = HotKeyHandlerRef{nextRef_++};
  handlers_.emplace_back(ref, std::move(handler));
  return ref;
}

void HotKeyHandlers::remove(HotKeyHandlerRef handler) {
  std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

HotKeyStatus HotKeyHandlers::run(const HotKeyId& id) const {
  // A copy: a handler may register, unregister or remove handlers.
  const auto chain = handlers_;
  for (const auto& [ref, handler] : std::views::reverse(chain)) {
    const HotKeyStatus status = handler(id);
    // An error status ends the walk just as noError does, and reaches the caller unchanged.
    if (status != HotKeyStatusCode::eventNotHandled) return status;
  }
  // Also the answer when the list is empty.
  return HotKeyStatusCode::eventNotHandled;
}

}  // namespace quellmar::platform
