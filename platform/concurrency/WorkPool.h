#pragma once

#include "platform/concurrency/BlockingPool.h"

#include <asio/any_io_executor.hpp>
#include <asio/thread_pool.hpp>

#include <cstddef>
#include <optional>

namespace quellmar::platform {

// The threads the correctors work on, apart from the threads of their
// callers: every corrector's serial executor is a strand over executor(),
// and work that holds a thread (a spell-checker pass, loading or running a
// model) goes to blocking(). The application has one for the whole process
// (shared()); the main executor only ever receives the results.
class WorkPool {
 public:
  // `threadCount` threads for the strands, `blockingThreadCount` for
  // blocking work.
  WorkPool(std::size_t threadCount, std::size_t blockingThreadCount);
  // Strands over `executor` (a test's io_context, which the test drives),
  // blocking work on `blockingThreadCount` threads of the pool's own.
  WorkPool(asio::any_io_executor executor, std::size_t blockingThreadCount);
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;
  // Waits for the blocking work handed in, then ends the threads; work still
  // queued on the strands is dropped.
  ~WorkPool() = default;

  const asio::any_io_executor& executor() const { return executor_; }
  BlockingPool& blocking() { return blocking_; }

  // The process's pool, made on first use with a thread for each core (two
  // to four of each kind).
  static WorkPool& shared();

 private:
  // Destroyed in reverse: the blocking work returns while the strands that
  // await it still run.
  std::optional<asio::thread_pool> threads_;
  asio::any_io_executor executor_;
  BlockingPool blocking_;
};

}  // namespace quellmar::platform
