#pragma once

#include <asio/io_context.hpp>

#include <exception>
#include <optional>

#include "platform/concurrency/Drive.h"
#include "platform/concurrency/Task.h"

namespace quellmar::test {

// Runs the loop until `task` has ended, then gives its value or rethrows its
// error here.
template <class T>
T resultOf(asio::io_context& io, const platform::Task<T>& task) {
  std::optional<T> value;
  std::exception_ptr error;
  auto reading = [](platform::Task<T> t, std::optional<T>& v, std::exception_ptr& e) -> asio::awaitable<void> {
    try {
      v = co_await t.value();
    } catch (...) {
      e = std::current_exception();
    }
  };
  auto reader = platform::spawn(io.get_executor(), reading(task, value, error));
  platform::testing::runUntilFinished(io, reader);
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

}  // namespace quellmar::test
