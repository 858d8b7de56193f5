#pragma once

#include "platform/concurrency/Resumption.h"
#include "platform/concurrency/Task.h"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>

namespace quellmar::platform {

// Threads for work that blocks (loading a model, a blocking download), kept
// apart from the executors so that nothing waiting there stalls them.
class BlockingPool {
 public:
  explicit BlockingPool(std::size_t threadCount) : pool_(threadCount) {}
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;
  // Waits until every piece of work handed in has returned.
  ~BlockingPool() { pool_.join(); }

  // Asks every piece of work, running, waiting or handed in later, to stop
  // (at the end of the process: a download must not hold up the quit).
  void requestStopAll() { stopAll_.request_stop(); }
  // The pieces of work handed in that have not returned yet.
  std::size_t unfinished() const { return unfinished_.load(); }

  // Runs `work(stopToken)` on a pool thread and resumes the caller on its own
  // executor with the result or the error. Cancelling the caller asks the work
  // to stop through the token; the caller still waits for the work to return,
  // so nothing the work uses is freed under it.
  template <class Work>
  auto run(Work work) -> asio::awaitable<std::invoke_result_t<Work&, std::stop_token>> {
    using Result = std::invoke_result_t<Work&, std::stop_token>;
    using Stored = detail::Stored<Result>;
    auto result = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, std::optional<Stored>)>(
        [this, &work](auto handler) {
          std::stop_source stop;
          auto slot = asio::get_associated_cancellation_slot(handler);
          if (slot.is_connected()) slot.assign([stop](asio::cancellation_type) mutable { stop.request_stop(); });
          auto resume = detail::resumption<std::exception_ptr, std::optional<Stored>>(std::move(handler));
          ++unfinished_;
          asio::post(pool_, [this, work = std::move(work), stop, resume = std::move(resume)]() mutable {
            const std::stop_callback onStopAll(stopAll_.get_token(), [stop]() mutable { stop.request_stop(); });
            std::exception_ptr error;
            std::optional<Stored> value;
            try {
              if constexpr (std::is_void_v<Result>) {
                work(stop.get_token());
                value.emplace();
              } else {
                value.emplace(work(stop.get_token()));
              }
            } catch (...) {
              error = std::current_exception();
            }
            --unfinished_;
            resume(error, std::move(value));
          });
        },
        asio::use_awaitable);
    if constexpr (!std::is_void_v<Result>) co_return *std::move(result);
  }

 private:
  std::stop_source stopAll_;
  std::atomic<std::size_t> unfinished_ = 0;
  asio::thread_pool pool_;
};

}  // namespace quellmar::platform
