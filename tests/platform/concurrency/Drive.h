#pragma once

#include "platform/concurrency/Task.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

namespace quellmar::platform::testing {

// Runs every handler that is ready, without waiting for anything.
inline void runReady(asio::io_context& io) {
  io.restart();
  io.poll();
}

// Runs the loop until `task` has ended, waiting for work that other threads
// hand back. Only for tasks that end without the test's help (a task asleep
// on a test clock keeps the loop waiting); fails when the loop runs dry.
template <class T>
void runUntilFinished(asio::io_context& io, const Task<T>& task) {
  while (!task.isFinished()) {
    io.restart();
    if (io.run_one() == 0) {
      ADD_FAILURE() << "the task can make no progress";
      return;
    }
  }
  runReady(io);
}

// The value of `task` once it has ended (see runUntilFinished).
template <class T>
T valueOf(asio::io_context& io, const Task<T>& task) {
  T value{};
  auto reading = spawn(io.get_executor(), [](Task<T> t, T& out) -> asio::awaitable<void> {
    out = co_await t.value();
  }(task, value));
  runUntilFinished(io, reading);
  return value;
}

}  // namespace quellmar::platform::testing
