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

}  // namespace quellmar::platform::testing
