/*
 * Sleeps on an asio timer that lives in the coroutine's own frame, so each sleep has its own.
 */
#include "platform/concurrency/SystemClock.h"

#include "platform/concurrency/Cancelled.h"

#include <asio/basic_waitable_timer.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace quellmar::platform {

Clock::Instant SystemClock::now() const { return ContinuousClock::now(); }

asio::awaitable<void> SystemClock::waitUntil(Instant deadline) {
  asio::basic_waitable_timer<ContinuousClock> timer(co_await asio::this_coro::executor, deadline);
  std::error_code error;
  // Taking the error as a code keeps asio from throwing its own exception for an aborted wait.
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
  if (error == asio::error::operation_aborted) throw Cancelled{};
}

}  // namespace quellmar::platform
