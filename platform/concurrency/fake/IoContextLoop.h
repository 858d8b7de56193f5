#pragma once

#include "platform/concurrency/EventLoop.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>

namespace quellmar::platform {

// An event loop that a test drives by running its io_context, so what runs
// and in which order is decided by the test alone.
class IoContextLoop final : public EventLoop {
 public:
  explicit IoContextLoop(asio::io_context& io) : io_(io) {}

  void post(std::move_only_function<void()> function) override { asio::post(io_, std::move(function)); }
  asio::execution_context& context() override { return io_; }

 private:
  asio::io_context& io_;
};

}  // namespace quellmar::platform
