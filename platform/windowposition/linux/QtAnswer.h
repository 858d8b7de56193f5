#pragma once

#include "platform/concurrency/Resumption.h"

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <memory>
#include <utility>

namespace quellmar::platform {

// Suspends until `start` calls the answer it is given, once, from the Qt
// event loop; later calls do nothing.
template <class T>
asio::awaitable<T> qtAnswer(std::function<void(std::function<void(T)>)> start) {
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [&start](auto handler) {
        auto resume = std::make_shared<std::move_only_function<void(T)>>(detail::resumption<T>(std::move(handler)));
        start([resume](T value) {
          if (*resume) std::exchange(*resume, nullptr)(std::move(value));
        });
      },
      asio::use_awaitable);
}

}  // namespace quellmar::platform
