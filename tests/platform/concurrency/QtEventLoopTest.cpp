/*
 * Checks that functions posted to an event loop on top of Qt run on the thread that runs Qt's
 * loop, later than the post and in each poster's order. The fixture owns the application; a test
 * posts or spawns its work first, then calls runQt, and the last piece of work quits the loop.
 * Results are compared after that, when nothing runs any more.
 */
#include "platform/concurrency/linux/QtEventLoop.h"

#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/Task.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

class QtEventLoopTest : public ::testing::Test {
 protected:
  // Runs Qt's loop until quit() or a bound, so that no test can hang.
  void runQt() {
    QTimer::singleShot(5s, &app_, [] {
      ADD_FAILURE() << "the Qt loop ran into its bound";
      QCoreApplication::quit();
    });
    QCoreApplication::exec();
  }

  // QCoreApplication keeps references to argc and argv, so these members stand before app_ and
  // outlive it.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
};

TEST_F(QtEventLoopTest, RunsWorkFromManyThreadsOnTheQtThreadInEachThreadsOrder) {
  constexpr int threads = 8;
  constexpr int perThread = 2000;
  QtEventLoop loop;
  const auto qtThread = std::this_thread::get_id();
  // Filled only by the posted functions, which share the Qt thread, so neither this nor remaining
  // has a lock. The count starts at 8 * 2000 = 16000.
  std::vector<std::vector<int>> seen(threads);
  std::atomic<int> offThread = 0;
  int remaining = threads * perThread;

  std::vector<std::jthread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        loop.post([&, t, i] {
          if (std::this_thread::get_id() != qtThread) ++offThread;
          seen[t].push_back(i);
          if (--remaining == 0) QCoreApplication::quit();
        });
      }
    });
  }
  runQt();
  // Joins the threads, so that none still posts if the bound ended the loop early.
  posters.clear();

  EXPECT_EQ(offThread, 0);
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t{perThread}) << "thread " << t;
    for (int i = 0; i < perThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t << " out of order";
  }
}

TEST_F(QtEventLoopTest, NeverRunsWorkInline) {
  QtEventLoop loop;
  std::vector<int> order;
  loop.post([&] {
    order.push_back(2);
    loop.post([&] {
      order.push_back(4);
      QCoreApplication::quit();
    });
    order.push_back(3);
  });
  // Runs after the post has returned; a loop that ran work inline would have put 2 first.
  order.push_back(1);
  runQt();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// Gives three thread ids: one from the start and one after each sleep.
asio::awaitable<std::vector<std::thread::id>> sleepTwice(Clock& clock) {
  std::vector<std::thread::id> threads{std::this_thread::get_id()};
  co_await clock.sleepFor(5ms);
  threads.push_back(std::this_thread::get_id());
  co_await clock.sleepFor(5ms);
  threads.push_back(std::this_thread::get_id());
  co_return threads;
}

TEST_F(QtEventLoopTest, SleepsResumeOnTheQtThread) {
  QtEventLoop loop;
  SystemClock clock;
  const asio::any_io_executor main = EventLoopExecutor(loop);
  auto task = spawn(main, sleepTwice(clock));
  std::vector<std::thread::id> threads;
  auto reading = [](Task<std::vector<std::thread::id>> task,
                    std::vector<std::thread::id>& out) -> asio::awaitable<void> {
    out = co_await task.value();
    QCoreApplication::quit();
  };
  // The handle is dropped at once, and the reading has to go on without it to end the loop.
  spawn(main, reading(task, threads));
  runQt();
  EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST_F(QtEventLoopTest, DestroysQueuedWorkWithoutRunningItWhenTheLoopGoes) {
  auto token = std::make_shared<int>(0);
  bool ran = false;
  auto loop = std::make_unique<QtEventLoop>();
  loop->post([&ran, token] { ran = true; });
  // One owner is the local token, the other the copy inside the queued function.
  EXPECT_EQ(token.use_count(), 2);
  loop.reset();
  EXPECT_EQ(token.use_count(), 1) << "the queued function is destroyed with the loop";
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quellmar::platform
