#pragma once

#include "platform/concurrency/Clock.h"
#include "platform/concurrency/SettleOnce.h"
#include "platform/concurrency/Task.h"

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quellmar::platform {

namespace detail {

template <class T>
struct RaceFinish {
  SettleOnce first;
  std::move_only_function<void(std::exception_ptr, std::optional<T>)> resume;

  void deliver(std::exception_ptr error, std::optional<T> answer) {
    if (first.settle()) std::exchange(resume, nullptr)(std::move(error), std::move(answer));
  }
};

template <class T>
asio::awaitable<void> answerTask(std::shared_ptr<RaceFinish<T>> finish, asio::awaitable<std::optional<T>> operation) {
  // A task starts inline on the spawning thread; the operation waits for the
  // next turn, so the limit's timer is armed before any of it runs.
  co_await asio::post(asio::use_awaitable);
  try {
    auto answer = co_await std::move(operation);
    finish->deliver(nullptr, std::move(answer));
  } catch (...) {
    finish->deliver(std::current_exception(), std::nullopt);
  }
}

template <class T>
asio::awaitable<void> limitTask(std::shared_ptr<RaceFinish<T>> finish, Task<void> answer, Clock& clock,
                                Clock::Duration limit) {
  try {
    co_await clock.sleepFor(limit);
  } catch (...) {
    // However the sleep ends, the limit is over.
  }
  answer.cancel();
  finish->deliver(nullptr, std::nullopt);
}

}  // namespace detail

// The answer of `operation` (a coroutine not yet started) if it comes within
// `limit` on `clock`, else none.
// The operation and the limit's timer run as two tasks of their own on
// `executor`, not as children of the caller: cancelling the caller reaches
// neither, so it waits for the answer or the limit. Whichever ends first
// resumes the caller, exactly once; the other's result is dropped. When the
// limit passes the operation's task is cancelled. A limit that is not greater
// than zero gives none without starting the operation. An error of the
// operation that comes first is rethrown to the caller.
template <class T>
asio::awaitable<std::optional<T>> answerWithin(Clock::Duration limit, asio::awaitable<std::optional<T>> operation,
                                               Clock& clock, asio::any_io_executor executor) {
  if (limit <= Clock::Duration::zero()) co_return std::nullopt;
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, std::optional<T>)>(
          [&](auto handler) {
            auto finish = std::make_shared<detail::RaceFinish<T>>();
            finish->resume = detail::resumption<std::exception_ptr, std::optional<T>>(std::move(handler));
            auto answering = spawn(executor, detail::answerTask<T>(finish, std::move(operation)));
            spawn(executor, detail::limitTask<T>(finish, answering, clock, limit));
          },
          asio::use_awaitable);
}

}  // namespace quellmar::platform
