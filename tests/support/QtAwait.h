#pragma once

#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/linux/QtEventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace quellmar::testing {

// Runs `body` on the Qt main executor, processing Qt events until it ends;
// none when it had not ended within `timeout`.
template <class T>
std::optional<T> awaitOnQt(platform::QtEventLoop& loop, asio::awaitable<T> body,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto result = std::make_shared<std::optional<T>>();
  auto store = [](asio::awaitable<T> awaited, std::shared_ptr<std::optional<T>> out) -> asio::awaitable<void> {
    out->emplace(co_await std::move(awaited));
  };
  auto task = platform::spawn(asio::any_io_executor(platform::EventLoopExecutor(loop)), store(std::move(body), result));
  QElapsedTimer waited;
  waited.start();
  while (!task.isFinished() && waited.elapsed() < timeout.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return *result;
}

}  // namespace quellmar::testing
