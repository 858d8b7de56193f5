#pragma once

#include "platform/concurrency/Task.h"

namespace quellmar::platform {

// The executor of one object's state: the operations run on it one at a time,
// and while one is suspended (awaiting a model, a sleep) the next may enter.
// State that only these operations touch needs no lock.
class SerialExecutor {
 public:
  explicit SerialExecutor(const asio::any_io_executor& executor) : strand_(asio::make_strand(executor)) {}
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;

  // Runs `operation` here and hands its result or error back to the caller on
  // the caller's executor. Cancelling the caller cancels the operation.
  template <class T>
  asio::awaitable<T> run(asio::awaitable<T> operation) const {
    return runOn(strand_, std::move(operation));
  }

  const Strand& strand() const { return strand_; }

 private:
  template <class T>
  static asio::awaitable<T> runOn(Strand strand, asio::awaitable<T> operation) {
    co_return co_await spawn(std::move(strand), std::move(operation)).value(OnCallerCancel::cancelTask);
  }

  Strand strand_;
};

}  // namespace quellmar::platform
