#include "platform/concurrency/Clock.h"

#include "platform/concurrency/Cancellation.h"

namespace quellmar::platform {

asio::awaitable<void> Clock::sleepUntil(Instant deadline) {
  // A cancellation that came before the sleep would not reach the wait.
  co_await checkCancellation();
  co_await waitUntil(deadline);
}

asio::awaitable<void> Clock::sleepFor(Duration duration) {
  co_await sleepUntil(now() + duration);
}

}  // namespace quellmar::platform
