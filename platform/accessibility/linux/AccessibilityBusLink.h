#pragma once

#include <QDBusConnection>
#include <QString>
#include <asio/awaitable.hpp>

#include <chrono>
#include <optional>

namespace quellmar::platform {

// This process's connection to the accessibility bus, whose address the
// session bus's `org.a11y.Bus` gives. Connected on first use and again
// after the bus went away (its launcher restarted).
class AccessibilityBusLink {
 public:
  AccessibilityBusLink() = default;
  AccessibilityBusLink(const AccessibilityBusLink&) = delete;
  AccessibilityBusLink& operator=(const AccessibilityBusLink&) = delete;
  ~AccessibilityBusLink();

  // The connection; none when the address did not come within `timeout` or
  // the bus refused us.
  asio::awaitable<std::optional<QDBusConnection>> connection(std::chrono::milliseconds timeout);

 private:
  void drop();

  std::optional<QString> name_;
};

}  // namespace quellmar::platform
