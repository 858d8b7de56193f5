#pragma once

#include "platform/accessibility/AccessibilitySession.h"
#include "platform/accessibility/CallBudget.h"
#include "platform/observation/Subscription.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace quellmar::platform {

// The accessibility layer: sessions with other applications' trees and this
// process's trust. Made once by the application; every call from the main
// thread.
//
// Trust on Linux: the accessibility bus answers and its `org.a11y.Status`
// property `IsEnabled` is true (toolkits expose their trees only then). There
// is no system prompt: requestTrust() switches the bus on itself, and
// applications started before that may need a restart to join it.
class Accessibility {
 public:
  // The most a trust check waits for the bus.
  static constexpr std::chrono::milliseconds trustTimeout{250};
  // The messaging timeout of the field reader's and writer's sessions.
  static constexpr std::chrono::milliseconds messagingTimeout{1500};

  Accessibility() = default;
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;
  virtual ~Accessibility() = default;

  // A new session whose every call is bounded by `timeout` and, with a
  // budget, by what is left of it: once it is spent, every call fails at
  // once with `timedOut`. The session spends the budget while its calls are
  // under way.
  virtual std::unique_ptr<AccessibilitySession> session(std::chrono::milliseconds timeout,
                                                        std::shared_ptr<CallBudget> budget) = 0;
  std::unique_ptr<AccessibilitySession> session(std::chrono::milliseconds timeout) { return session(timeout, nullptr); }

  // Whether this process may read other applications' fields; false when the
  // bus does not answer within trustTimeout.
  virtual asio::awaitable<bool> isProcessTrusted() = 0;

  // Asks for trust: sets `IsEnabled`. Returns whether the bus took it.
  virtual asio::awaitable<bool> requestTrust() = 0;

  // Calls `onChange` on the main thread whenever `IsEnabled` may have changed
  // (the property's PropertiesChanged); the observer re-reads the trust.
  virtual Subscription observeTrust(std::function<void()> onChange) = 0;
};

}  // namespace quellmar::platform
