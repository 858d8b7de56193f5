#pragma once

#include "platform/observation/Subscription.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quellmar::platform {

// The session bus's accessibility switch: the `org.a11y.Bus` service and
// its `org.a11y.Status` property `IsEnabled`. Calls are asynchronous and
// bounded; they need a running Qt event loop on the calling thread.
class AccessibilityBusStatus {
 public:
  // Whether the bus answered within `timeout` and `IsEnabled` is true.
  static asio::awaitable<bool> isEnabled(std::chrono::milliseconds timeout);

  // Whether the session has the accessibility service at all: a session
  // bus on which `org.a11y.Bus` runs or can be started. Starts nothing.
  // False when the bus daemon did not answer within `timeout`.
  static asio::awaitable<bool> isInstalled(std::chrono::milliseconds timeout);

  // Sets `IsEnabled`; true when the bus took it within `timeout`.
  static asio::awaitable<bool> enable(std::chrono::milliseconds timeout);

  // The address of the accessibility bus itself; none when the session bus
  // has no accessibility service or it did not answer within `timeout`.
  static asio::awaitable<std::optional<std::string>> address(std::chrono::milliseconds timeout);

  // Calls `onChange` whenever the status's properties change.
  static Subscription observe(std::function<void()> onChange);
};

}  // namespace quellmar::platform
