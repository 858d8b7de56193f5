/*
 * Checks a thread pool that runs blocking work away from the event loop and hands the result back
 * to the awaiting coroutine. Values and exceptions travel from the worker to the caller, and
 * cancellation travels the other way through a stop token. The test thread drives the loop itself,
 * so its thread id is the loop's.
 */
#include "platform/concurrency/BlockingPool.h"

#include "Drive.h"
#include "platform/concurrency/Cancelled.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace quellmar::platform {
namespace {

using testing::runReady;
using testing::runUntilFinished;
using testing::valueOf;

struct Threads {
  std::thread::id work, resumed;
};

asio::awaitable<std::string> loadOnPool(BlockingPool& pool, Threads& threads) {
  auto load = [&threads](std::stop_token) {
    // Written on the worker and read by the test after the coroutine has finished, so no lock is
    // used.
    threads.work = std::this_thread::get_id();
    return std::string("weights");
  };
  auto loaded = co_await pool.run(load);
  // Taken after the co_await, to show which thread the caller continues on.
  threads.resumed = std::this_thread::get_id();
  co_return loaded;
}

TEST(BlockingPool, RunsTheWorkOffTheLoopAndResumesTheCallerOnIt) {
  asio::io_context io;
  BlockingPool pool(2);
  Threads threads;
  auto loading = spawn(io.get_executor(), loadOnPool(pool, threads));
  runUntilFinished(io, loading);
  EXPECT_EQ(valueOf(io, loading), "weights");
  EXPECT_NE(threads.work, std::this_thread::get_id());
  EXPECT_EQ(threads.resumed, std::this_thread::get_id());
}

asio::awaitable<std::string> failOnPool(BlockingPool& pool) {
  try {
    auto fail = [](std::stop_token) { throw std::runtime_error("disk full"); };
    co_await pool.run(fail);
  } catch (const std::runtime_error& error) {
    co_return error.what();
  }
  // An empty string means that the error did not come through.
  co_return "";
}

TEST(BlockingPool, HandsTheWorksErrorToTheCaller) {
  asio::io_context io;
  BlockingPool pool(1);
  auto failing = spawn(io.get_executor(), failOnPool(pool));
  runUntilFinished(io, failing);
  EXPECT_EQ(valueOf(io, failing), "disk full");
}

// Blocks until asked to stop, then ends the way cancelled work does.
struct BlockingDownload {
  std::mutex mutex;
  // The _any variant is needed because its wait accepts a stop token.
  std::condition_variable_any stopped;
  bool started = false;
  std::condition_variable startedSignal;

  void operator()(std::stop_token stop) {
    std::unique_lock lock(mutex);
    started = true;
    startedSignal.notify_all();
    // The predicate is constantly false, so wake-ups do not end the wait; a stop request does,
    // even one made before the wait began.
    stopped.wait(lock, stop, [] { return false; });
    throw Cancelled{};
  }

  void waitUntilStarted() {
    std::unique_lock lock(mutex);
    // The flag covers work that started before this wait, whose notification would otherwise be
    // missed.
    startedSignal.wait(lock, [this] { return started; });
  }
};

asio::awaitable<bool> downloadOnPool(BlockingPool& pool, BlockingDownload& download) {
  try {
    auto work = [&download](std::stop_token stop) { download(stop); };
    co_await pool.run(work);
  } catch (const Cancelled&) {
    // True means that the work's own Cancelled reached the caller; a normal return gives false.
    co_return true;
  }
  co_return false;
}

TEST(BlockingPool, CancellingTheCallerAsksTheWorkToStopAndWaitsForIt) {
  asio::io_context io;
  BlockingPool pool(1);
  // Destroyed before the pool, as it is declared later, so the work must be done with it when the
  // caller resumes.
  BlockingDownload download;
  auto downloading = spawn(io.get_executor(), downloadOnPool(pool, download));
  runReady(io);
  // Makes sure that the cancellation meets running work and not work still in the queue.
  download.waitUntilStarted();
  downloading.cancel();
  runUntilFinished(io, downloading);
  EXPECT_TRUE(valueOf(io, downloading));
}

}  // namespace
}  // namespace quellmar::platform
