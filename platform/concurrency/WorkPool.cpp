/*
 * Sets up the strands' executor, from threads of its own or from the caller, beside the blocking
 * threads.
 */
#include "platform/concurrency/WorkPool.h"

#include <algorithm>
#include <thread>

namespace quellmar::platform {

WorkPool::WorkPool(std::size_t threadCount, std::size_t blockingThreadCount)
    : threads_(std::in_place, threadCount), executor_(threads_->get_executor()), blocking_(blockingThreadCount) {}

WorkPool::WorkPool(asio::any_io_executor executor, std::size_t blockingThreadCount)
    : executor_(std::move(executor)), blocking_(blockingThreadCount) {}

WorkPool& WorkPool::shared() {
  static WorkPool pool = [] {
    // hardware_concurrency may return 0 when the count is unknown, which becomes 2; 16 becomes 4.
    const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
    return WorkPool(cores, cores);
  }();
  return pool;
}

}  // namespace quellmar::platform
