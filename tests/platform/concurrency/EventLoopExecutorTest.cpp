#include "platform/concurrency/EventLoopExecutor.h"

#include "Drive.h"
#include "platform/concurrency/SerialExecutor.h"
#include "platform/concurrency/fake/IoContextLoop.h"
#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// A loop that only queues; the test runs what is queued, as the main
// thread's event loop would.
class QueueLoop final : public EventLoop {
 public:
  void post(std::move_only_function<void()> function) override { queued_.push_back(std::move(function)); }
  asio::execution_context& context() override { return context_; }

  std::size_t runQueued() {
    std::size_t ran = 0;
    while (!queued_.empty()) {
      auto next = std::move(queued_.front());
      queued_.pop_front();
      next();
      ++ran;
    }
    return ran;
  }

 private:
  asio::execution_context context_;
  std::deque<std::move_only_function<void()>> queued_;
};

asio::awaitable<void> steps(std::vector<std::string>& log, Clock& clock) {
  log.push_back("first");
  co_await clock.sleepFor(1s);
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
  clock.advance(1s);
  EXPECT_EQ(log.size(), 1u) << "the sleeper resumes through the loop";
  loop.runQueued();
  EXPECT_EQ(log.back(), "after the sleep");
  EXPECT_TRUE(task.isFinished());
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
  clock.advance(1s);
  testing::runReady(io);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after the sleep", "back on main"}));
  EXPECT_TRUE(task.isFinished());
}

}  // namespace
}  // namespace quellmar::platform
