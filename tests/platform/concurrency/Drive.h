#pragma once

#include "platform/concurrency/Task.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <exception>
#include <optional>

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

// The value of `task` once it has ended (see runUntilFinished); its error
// is rethrown here.
template <class T>
T valueOf(asio::io_context& io, const Task<T>& task) {
  std::optional<T> value;
  std::exception_ptr error;
  auto reading = [](Task<T> t, std::optional<T>& v, std::exception_ptr& e) -> asio::awaitable<void> {
    try {
      v = co_await t.value();
    } catch (...) {
      e = std::current_exception();
    }
  };
  auto reader = spawn(io.get_executor(), reading(task, value, error));
  runUntilFinished(io, reader);
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

}  // namespace quellmar::platform::testing
