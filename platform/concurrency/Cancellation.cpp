/*
 * Both functions read the cancellation state asio keeps for the calling coroutine. Reading does
 * not clear it, so later checks see the request too.
 */
#include "platform/concurrency/Cancellation.h"

#include "platform/concurrency/Cancelled.h"

#include <asio/this_coro.hpp>

namespace quellmar::platform {

asio::awaitable<bool> isCancelled() {
  const auto state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() != asio::cancellation_type::none;
}

asio::awaitable<void> checkCancellation() {
  const bool cancelled = co_await isCancelled();
  if (cancelled) throw Cancelled{};
  co_return;
}

}  // namespace quellmar::platform
