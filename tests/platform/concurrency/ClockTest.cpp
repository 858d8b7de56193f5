/*
 * Checks sleeping and cancellation on two clocks, the test clock that moves by hand and the system
 * clock that runs in real time. One coroutine sleeps and logs whether it woke or was cancelled,
 * and the order of the log is what most checks look at. On the test clock, advance makes sleepers
 * due and runReady then lets them continue, so both are needed before the log is read.
 */
#include "Drive.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using testing::runReady;
using testing::runUntilFinished;

// Sleeps, then notes how it ended and when by the clock.
asio::awaitable<void> sleeper(Clock& clock, Clock::Duration duration, std::string name,
                              std::vector<std::string>& log) {
  try {
    co_await clock.sleepFor(duration);
    log.push_back(name + " woke");
  } catch (const Cancelled&) {
    log.push_back(name + " cancelled");
  }
}

TEST(TestClock, SleepersWakeWhenTheClockReachesTheirDeadlineInDeadlineOrder) {
  asio::io_context io;
  TestClock clock;
  std::vector<std::string> log;
  // Started out of deadline order, so that waking in starting order would show up in the log.
  spawn(io.get_executor(), sleeper(clock, 6s, "cap", log));
  spawn(io.get_executor(), sleeper(clock, 2s, "answer", log));
  spawn(io.get_executor(), sleeper(clock, 20s, "deadline", log));
  runReady(io);
  EXPECT_EQ(clock.sleeperCount(), 3u);

  clock.advance(1999ms);
  runReady(io);
  EXPECT_TRUE(log.empty()) << "nobody wakes early";

  // The clock is now at 11,999 ms, past 2 s and 6 s but not 20 s. Both due sleepers wake in one
  // step, the earlier deadline first.
  clock.advance(10s);
  runReady(io);
  EXPECT_EQ(log, (std::vector<std::string>{"answer woke", "cap woke"}));

  // 11,999 + 8,001 = 20,000 ms, exactly the last deadline: reaching it is enough.
  clock.advance(8001ms);
  runReady(io);
  EXPECT_EQ(log.back(), "deadline woke");
  EXPECT_EQ(clock.sleeperCount(), 0u);
  EXPECT_TRUE(io.stopped());
}

TEST(TestClock, SleepOfNothingOrIntoThePastEndsAtOnce) {
  asio::io_context io;
  TestClock clock;
  std::vector<std::string> log;
  spawn(io.get_executor(), sleeper(clock, 0s, "zero", log));
  spawn(io.get_executor(), sleeper(clock, -3s, "past", log));
  // No advance is made, so a sleep that waited for the clock would leave the log empty.
  runReady(io);
  EXPECT_EQ(log, (std::vector<std::string>{"zero woke", "past woke"}));
}

TEST(TestClock, CancellingInterruptsTheSleepAndASleepAfterCancellationEndsAtOnce) {
  asio::io_context io;
  TestClock clock;
  std::vector<std::string> log;
  auto during = spawn(io.get_executor(), sleeper(clock, 400ms, "during", log));
  runReady(io);
  during.cancel();
  runReady(io);
  EXPECT_EQ(log, std::vector<std::string>{"during cancelled"});

  auto before = spawn(io.get_executor(), sleeper(clock, 400ms, "before", log));
  // Cancelled before the loop runs again. The coroutine still starts, and its first sleep ends
  // with Cancelled, which is why the log has an entry.
  before.cancel();
  runReady(io);
  EXPECT_EQ(log.back(), "before cancelled");
  EXPECT_EQ(clock.sleeperCount(), 0u);
  EXPECT_EQ(clock.now(), Clock::Instant{}) << "the clock moved only when advanced";
}

TEST(SystemClock, SleepsOnTheContinuousClockAndStopsWhenCancelled) {
  asio::io_context io;
  SystemClock clock;
  std::vector<std::string> log;
  const auto start = clock.now();
  auto shortSleep = spawn(io.get_executor(), sleeper(clock, 2ms, "short", log));
  runUntilFinished(io, shortSleep);
  // Just a lower bound, as a real timer may fire late.
  EXPECT_GE(clock.now() - start, 2ms);

  auto longSleep = spawn(io.get_executor(), sleeper(clock, 1h, "long", log));
  runReady(io);
  // Without a working cancellation the next line would wait for an hour.
  longSleep.cancel();
  runUntilFinished(io, longSleep);
  EXPECT_EQ(log, (std::vector<std::string>{"short woke", "long cancelled"}));
}

}  // namespace
}  // namespace quellmar::platform
