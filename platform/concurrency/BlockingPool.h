#pragma once

#include "platform/concurrency/Resumption.h"
#include "platform/concurrency/Task.h"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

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
          asio::post(pool_, [work = std::move(work), stop, resume = std::move(resume)]() mutable {
            try {
              if constexpr (std::is_void_v<Result>) {
                work(stop.get_token());
                resume(nullptr, std::monostate{});
              } else {
                resume(nullptr, work(stop.get_token()));
              }
            } catch (...) {
              resume(std::current_exception(), std::nullopt);
            }
          });
        },
        asio::use_awaitable);
    if constexpr (!std::is_void_v<Result>) co_return *std::move(result);
  }

 private:
  asio::thread_pool pool_;
};

}  // namespace quellmar::platform
