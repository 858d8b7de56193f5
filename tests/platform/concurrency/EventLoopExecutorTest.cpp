/*
 * Checks that coroutines spawned on an executor made from an event loop run only when that loop
 * runs them. One loop keeps posted functions in a queue that the test drains by hand, so the test
 * decides when work happens; the other is driven by an io_context. The coroutines write their
 * steps to a log the test owns and sleep on a clock in between, and waking has to bring them back
 * through the loop.
 */
#include "platform/concurrency/EventLoopExecutor.h"

#include "Drive.h"
#include "platform/concurrency/SerialExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/fake/IoContextLoop.h"
#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// A loop that only queues, from any thread; the test runs what is queued,
// as the main thread's event loop would. Its context is no io_context, as
// the main thread's is not.
class QueueLoop final : public EventLoop {
 public:
  void post(std::move_only_function<void()> function) override {
    std::scoped_lock lock(mutex_);
    queued_.push_back(std::move(function));
    posted_.notify_all();
  }
  asio::execution_context& context() override { return context_; }

  // No lock is held while a function runs, so it may post again. What it posts runs in this same
  // call, which ends once the queue is empty.
  std::size_t runQueued() {
    std::size_t ran = 0;
    while (auto next = take()) {
      next();
      ++ran;
    }
    return ran;
  }

  void waitForWork() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !queued_.empty(); });
  }

 private:
  // An empty function stands for an empty queue and ends the loop in runQueued.
  std::move_only_function<void()> take() {
    std::scoped_lock lock(mutex_);
    if (queued_.empty()) return nullptr;
    auto next = std::move(queued_.front());
    queued_.pop_front();
    return next;
  }

  // Declared first and so destroyed last: functions still queued go while the context they may use
  // exists.
  asio::execution_context context_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::move_only_function<void()>> queued_;
};

asio::awaitable<void> steps(std::vector<std::string>& log, Clock& clock) {
  log.push_back("first");
  co_await clock.sleepFor(1ms);
  log.push_back("after the sleep");
}

TEST(EventLoopExecutor, RunsTasksOnlyFromTheLoop) {
  QueueLoop loop;
  TestClock clock;
  std::vector<std::string> log;
  const asio::any_io_executor main = EventLoopExecutor(loop);
  auto task = spawn(main, steps(log, clock));
  EXPECT_TRUE(log.empty()) << "nothing runs inline";
  EXPECT_GT(loop.runQueued(), 0u);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  // Advancing the clock may only post the wake-up; the log keeps its one entry until the queue is
  // run.
  clock.advance(1ms);
  EXPECT_EQ(log.size(), 1u) << "the sleeper resumes through the loop";
  loop.runQueued();
  EXPECT_EQ(log.back(), "after the sleep");
  EXPECT_TRUE(task.isFinished());
}

TEST(EventLoopExecutor, GivesSystemClockSleepsThatResumeThroughTheLoop) {
  QueueLoop loop;
  SystemClock clock;
  std::vector<std::string> log;
  auto task = spawn(asio::any_io_executor(EventLoopExecutor(loop)), steps(log, clock));
  while (!task.isFinished()) {
    // This thread blocks here, so the wake-up has to be posted from another one.
    loop.waitForWork();
    loop.runQueued();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after the sleep"}));
}

asio::awaitable<void> hop(const SerialExecutor& serial, std::vector<std::string>& log, Clock& clock) {
  co_await serial.run(steps(log, clock));
  log.push_back("back on main");
}

TEST(EventLoopExecutor, CarriesSerialExecutorsOverAnIoContextDrivenLoop) {
  asio::io_context io;
  IoContextLoop loop(io);
  TestClock clock;
  const asio::any_io_executor main = EventLoopExecutor(loop);
  SerialExecutor corrector(main);
  std::vector<std::string> log;
  auto task = spawn(main, hop(corrector, log, clock));
  testing::runReady(io);
  // The log's last two entries come from this one advance: the sleep ends on the serial executor,
  // then hop goes on.
  clock.advance(1ms);
  testing::runReady(io);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after the sleep", "back on main"}));
  EXPECT_TRUE(task.isFinished());
}

}  // namespace
}  // namespace quellmar::platform
