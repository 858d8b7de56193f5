/*
 * Ends a registration by running its stored function at most once; a move hands that function on
 * and leaves the source with nothing to cancel.
 */
#include "platform/observation/Subscription.h"

#include <utility>

namespace quellmar::platform {

Subscription::Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::exchange(other.cancel_, nullptr);
  }
  return *this;
}

Subscription::~Subscription() { cancel(); }

void Subscription::cancel() {
  // Emptied before the call, so a nested cancel finds nothing.
  if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
}

}  // namespace quellmar::platform
