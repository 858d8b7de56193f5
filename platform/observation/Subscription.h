#pragma once

#include <functional>

namespace quellmar::platform {

// Keeps one observer registered while it lives: destroying, reassigning or
// cancelling it removes the observer. It may outlive what it observes.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

  // Removes the observer now; later calls do nothing.
  void cancel();

 private:
  std::function<void()> cancel_;
};

}  // namespace quellmar::platform
