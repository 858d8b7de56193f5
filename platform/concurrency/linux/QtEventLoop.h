#pragma once

#include "platform/concurrency/EventLoop.h"

#include <memory>

namespace quellmar::platform {

// The main thread's event loop in the application: Qt's. Work posted from any
// thread becomes an event for a receiver on the thread that made the loop and
// runs there, in posting order, from Qt's event loop, never inline. The
// context is a plain execution context, so timers fire on asio's own thread
// and resume their coroutines through post.
//
// Make it on the thread of the QCoreApplication, after the application and
// before anything posts; destroy it there before the application. Work still
// queued then is destroyed, never run, and later posts are dropped.
class QtEventLoop final : public EventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;

  void post(std::move_only_function<void()> function) override;
  asio::execution_context& context() override;

 private:
  struct Target;
  std::shared_ptr<Target> target_;
  std::unique_ptr<asio::execution_context> context_;
};

}  // namespace quellmar::platform
