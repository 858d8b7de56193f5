#pragma once

#include <asio/execution_context.hpp>

#include <functional>

namespace quellmar::platform {

// A thread's event loop, seen from the code that hands it work: the main
// thread's (Qt's, in the application) or an io_context driven by a test.
class EventLoop {
 public:
  EventLoop() = default;
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  virtual ~EventLoop() = default;

  // Queues `function` to run on the loop's thread after what is queued
  // already; callable from any thread, never runs `function` inline.
  virtual void post(std::move_only_function<void()> function) = 0;

  // The context that holds the services (timers) of the loop's coroutines.
  virtual asio::execution_context& context() = 0;
};

}  // namespace quellmar::platform
