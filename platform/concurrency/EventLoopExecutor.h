#pragma once

#include "platform/concurrency/EventLoop.h"

#include <asio/execution.hpp>

#include <utility>

namespace quellmar::platform {

// The asio executor of an event loop: coroutines, tasks and serial executors
// made over it run on the loop's thread. The main executor of the
// application is one of these over the main thread's loop.
class EventLoopExecutor {
 public:
  explicit EventLoopExecutor(EventLoop& loop) noexcept : loop_(&loop) {}

  asio::execution_context& query(asio::execution::context_t) const noexcept { return loop_->context(); }

  static constexpr asio::execution::blocking_t query(asio::execution::blocking_t) noexcept {
    return asio::execution::blocking.never;
  }

  template <class Function>
  void execute(Function function) const {
    loop_->post(std::move(function));
  }

  bool operator==(const EventLoopExecutor&) const noexcept = default;

 private:
  EventLoop* loop_;
};

}  // namespace quellmar::platform
