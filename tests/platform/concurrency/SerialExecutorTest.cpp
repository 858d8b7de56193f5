/*
 * Checks that a serial executor lets one piece of an operation run at a time, in the order of the
 * calls, and yet lets another in while one is suspended. Each test spawns callers on an io_context
 * or a thread pool; a caller awaits run() with an operation that leaves its traces in a log or in
 * counters. Errors travel from the operation to the caller, and cancellation travels the other
 * way.
 */
#include "platform/concurrency/SerialExecutor.h"

#include "Drive.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/fake/TestClock.h"

#include <asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using testing::runReady;
using testing::runUntilFinished;
using testing::valueOf;

// One operation of an object whose state lives on `serial`; it may suspend
// in the middle, as a corrector does while it awaits a model.
asio::awaitable<void> operation(std::string name, std::vector<std::string>& log, TestClock* clock,
                                Clock::Duration pause) {
  log.push_back(name + " starts");
  // With no clock there is no suspension point, so both entries are written in one go.
  if (clock) co_await clock->sleepFor(pause);
  log.push_back(name + " ends");
}

// Only a reference to the serial executor is kept, so the executor has to outlive the spawned
// call.
asio::awaitable<void> call(const SerialExecutor& serial, std::string name, std::vector<std::string>& log,
                           TestClock* clock = nullptr, Clock::Duration pause = {}) {
  co_await serial.run(operation(std::move(name), log, clock, pause));
}

TEST(SerialExecutor, RunsCallsInTheOrderTheyCame) {
  asio::io_context io;
  SerialExecutor serial(io.get_executor());
  std::vector<std::string> log;
  for (const char* name : {"a", "b", "c"}) spawn(io.get_executor(), call(serial, name, log));
  runReady(io);
  EXPECT_EQ(log, (std::vector<std::string>{"a starts", "a ends", "b starts", "b ends", "c starts", "c ends"}));
}

TEST(SerialExecutor, LetsTheNextCallInWhileOneIsSuspended) {
  asio::io_context io;
  TestClock clock;
  SerialExecutor serial(io.get_executor());
  std::vector<std::string> log;
  auto slow = spawn(io.get_executor(), call(serial, "slow", log, &clock, 5s));
  auto quick = spawn(io.get_executor(), call(serial, "quick", log));
  runReady(io);
  // The slow call has begun its sleep and given up its turn, so the quick one runs from start to
  // end before the clock moves.
  EXPECT_EQ(log, (std::vector<std::string>{"slow starts", "quick starts", "quick ends"}));
  EXPECT_TRUE(quick.isFinished());
  clock.advance(5s);
  runReady(io);
  EXPECT_EQ(log.back(), "slow ends");
  EXPECT_TRUE(slow.isFinished());
}

asio::awaitable<void> countInside(std::atomic<int>& inside, std::atomic<int>& mostInside, int& unguarded) {
  const int now = ++inside;
  // Raises mostInside to now unless it is that high already. A failed exchange loads the current
  // value into seen: with now at 2, a seen of 1 is replaced by 2, while a 3 stored by another
  // thread ends the loop.
  for (int seen = mostInside; now > seen && !mostInside.compare_exchange_weak(seen, now);) {
  }
  // A plain int on purpose: two operations at once would lose increments, and the sum would miss
  // 200 * 1000 = 200000.
  for (int i = 0; i < 1000; ++i) ++unguarded;
  --inside;
  co_return;
}

asio::awaitable<void> callCounting(const SerialExecutor& serial, std::atomic<int>& inside, std::atomic<int>& mostInside,
                                   int& unguarded) {
  co_await serial.run(countInside(inside, mostInside, unguarded));
}

TEST(SerialExecutor, RunsOneOperationAtATimeOnManyThreads) {
  asio::thread_pool pool(4);
  SerialExecutor serial(pool.get_executor());
  std::atomic<int> inside = 0, mostInside = 0;
  int unguarded = 0;
  std::vector<Task<void>> calls;
  for (int i = 0; i < 200; ++i) calls.push_back(spawn(pool.get_executor(), callCounting(serial, inside, mostInside, unguarded)));
  // Waits for all the work of the pool, so the counters can be read here without a lock.
  pool.join();
  for (const auto& c : calls) EXPECT_TRUE(c.isFinished());
  EXPECT_EQ(mostInside, 1);
  EXPECT_EQ(unguarded, 200 * 1000);
}

asio::awaitable<int> failingOperation() {
  throw std::invalid_argument("no such language");
  // Never reached, but it makes this a coroutine. Without it the function would throw when called,
  // before run() had anything to await.
  co_return 0;
}

asio::awaitable<std::string> callFailing(const SerialExecutor& serial) {
  try {
    co_await serial.run(failingOperation());
  } catch (const std::invalid_argument& error) {
    co_return error.what();
  }
  co_return "";
}

TEST(SerialExecutor, HandsErrorsBackToTheCaller) {
  asio::io_context io;
  SerialExecutor serial(io.get_executor());
  auto caller = spawn(io.get_executor(), callFailing(serial));
  runUntilFinished(io, caller);
  EXPECT_EQ(valueOf(io, caller), "no such language");
}

asio::awaitable<bool> callThatGetsCancelled(const SerialExecutor& serial, std::vector<std::string>& log, TestClock& clock) {
  try {
    // Nobody advances the test clock, so the hour never passes and only a cancellation can end the
    // sleep.
    co_await serial.run(operation("op", log, &clock, 1h));
  } catch (const Cancelled&) {
    co_return true;
  }
  co_return false;
}

TEST(SerialExecutor, CancellingTheCallerReachesTheOperation) {
  asio::io_context io;
  TestClock clock;
  SerialExecutor serial(io.get_executor());
  std::vector<std::string> log;
  auto caller = spawn(io.get_executor(), callThatGetsCancelled(serial, log, clock));
  runReady(io);
  caller.cancel();
  runReady(io);
  ASSERT_TRUE(caller.isFinished());
  // No "op ends": the sleep threw inside the operation, and it left no sleeper on the clock.
  EXPECT_EQ(log, std::vector<std::string>{"op starts"});
  EXPECT_EQ(clock.sleeperCount(), 0u);
  EXPECT_TRUE(valueOf(io, caller));
}

}  // namespace
}  // namespace quellmar::platform
