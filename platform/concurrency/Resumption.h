#pragma once

#include <asio/associated_executor.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>

#include <functional>
#include <utility>

namespace quellmar::platform::detail {

// Turns the completion handler of a suspended coroutine into a function that
// may be called once from any thread: it resumes the coroutine on its own
// executor, and keeps that executor's loop running until it has.
template <class... Args, class Handler>
std::move_only_function<void(Args...)> resumption(Handler handler) {
  auto executor = asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked);
  return [handler = std::move(handler), executor = std::move(executor)](Args... args) mutable {
    asio::post(executor, [handler = std::move(handler), ... args = std::move(args)]() mutable {
      std::move(handler)(std::move(args)...);
    });
  };
}

}  // namespace quellmar::platform::detail
