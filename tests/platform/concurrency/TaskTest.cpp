/*
 * Checks how a spawned task hands its value, error or cancellation to those who await it, and what
 * it still holds once it has ended or its loop has gone. Tests spawn coroutines on an io_context,
 * run the ready handlers, and move a test clock by hand, so each stop between two steps is a known
 * point. Cancelling is a request: a coroutine ends at its next check or at a wait that can be
 * interrupted, not at the call to cancel().
 */
#include "platform/concurrency/Task.h"

#include "Drive.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using testing::runReady;
using testing::runUntilFinished;

asio::awaitable<int> fortyTwo() { co_return 42; }

asio::awaitable<int> failing() {
  throw std::runtime_error("model crashed");
  co_return 0;
}

// The handle is taken by value, so the coroutine keeps its own for as long as it waits.
asio::awaitable<int> awaitValue(Task<int> task, OnCallerCancel onCallerCancel) {
  co_return co_await task.value(onCallerCancel);
}

// A step that takes `duration` and cannot be interrupted: the wait runs in a
// task of its own, as a model call does.
asio::awaitable<void> uninterruptibleStep(TestClock& clock, Clock::Duration duration,
                                          asio::any_io_executor executor) {
  // Relies on the default of value(), which leaves the inner task running when the caller is
  // cancelled; awaiting the sleep directly would let the cancellation cut it short.
  co_await spawn(executor, clock.sleepFor(duration)).value();
}

// The shape of a chunk loop: a cancellation check before every chunk, then a
// model call the check does not interrupt, then the reply is handled.
asio::awaitable<void> chunkLoop(TestClock& clock, int chunks, std::vector<int>& handled) {
  const auto executor = co_await asio::this_coro::executor;
  for (int chunk = 1; chunk <= chunks; ++chunk) {
    // Stands before the step, not after it, so a reply that arrives after a cancel is still
    // handled. Cancelled during chunk 2, the loop records 2 and then throws at the check for chunk
    // 3.
    co_await checkCancellation();
    co_await uninterruptibleStep(clock, 1s, executor);
    handled.push_back(chunk);
  }
}

// Tells whether the task ended by cancellation. It runs only the ready handlers, so a task still
// waiting gives false, just as one that ended with a value does; a test that needs the difference
// checks isFinished() as well.
template <class T>
bool throwsCancelled(const Task<T>& task, asio::io_context& io) {
  // The lambda has no captures and gets the task as a parameter. Parameters are kept in the
  // coroutine, while the lambda object is gone at the end of this statement, before the coroutine
  // has finished.
  auto waiting = spawn(io.get_executor(), [](Task<T> t) -> asio::awaitable<bool> {
    try {
      co_await t.value();
    } catch (const Cancelled&) {
      co_return true;
    }
    co_return false;
  }(task));
  runReady(io);
  if (!waiting.isFinished()) return false;
  bool cancelled = false;
  // A second coroutine carries the bool out of the first task, since a value can only be awaited.
  auto reading = spawn(io.get_executor(), [](Task<bool> w, bool& out) -> asio::awaitable<void> {
    out = co_await w.value();
  }(waiting, cancelled));
  runReady(io);
  return reading.isFinished() && cancelled;
}

TEST(Task, ValueAndErrorReachEveryAwaiter) {
  asio::io_context io;
  auto answering = spawn(io.get_executor(), fortyTwo());
  auto first = spawn(io.get_executor(), awaitValue(answering, OnCallerCancel::leaveTaskRunning));
  auto second = spawn(io.get_executor(), awaitValue(answering, OnCallerCancel::leaveTaskRunning));
  runUntilFinished(io, first);
  runUntilFinished(io, second);
  // Begins to await after the task has ended, unlike the first two.
  auto late = spawn(io.get_executor(), awaitValue(answering, OnCallerCancel::leaveTaskRunning));
  runUntilFinished(io, late);

  int values[3] = {};
  auto collect = spawn(io.get_executor(), [](Task<int> a, Task<int> b, Task<int> c, int* out) -> asio::awaitable<void> {
    out[0] = co_await a.value();
    out[1] = co_await b.value();
    out[2] = co_await c.value();
  }(first, second, late, values));
  runUntilFinished(io, collect);
  EXPECT_EQ(values[0], 42);
  EXPECT_EQ(values[1], 42);
  EXPECT_EQ(values[2], 42);

  auto crashing = spawn(io.get_executor(), failing());
  std::string message;
  auto catching = spawn(io.get_executor(), [](Task<int> t, std::string& out) -> asio::awaitable<void> {
    try {
      // Cancellation is caught apart from the error, so that the one cannot pass for the other.
      co_await t.value();
    } catch (const Cancelled&) {
      out = "cancelled";
    } catch (const std::runtime_error& error) {
      out = error.what();
    }
  }(crashing, message));
  runUntilFinished(io, catching);
  EXPECT_EQ(message, "model crashed");
}

TEST(Task, CancellationIsSeenAtTheNextCheckAfterTheCallInProgress) {
  asio::io_context io;
  TestClock clock;
  std::vector<int> handled;
  auto loop = spawn(io.get_executor(), chunkLoop(clock, 3, handled));
  // Brings the loop to its first sleep; each second of the clock then lets one chunk through.
  runReady(io);
  clock.advance(1s);
  runReady(io);
  ASSERT_EQ(handled, std::vector<int>{1});

  loop.cancel();
  // The sleep for chunk 2 is under way, so the request has no effect yet.
  runReady(io);
  EXPECT_FALSE(loop.isFinished()) << "the call in progress is not interrupted";
  clock.advance(1s);
  runReady(io);

  EXPECT_EQ(handled, (std::vector<int>{1, 2})) << "the reply of that call is still handled";
  EXPECT_TRUE(throwsCancelled(loop, io));
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(Task, CancelledBeforeItRunsStopsAtTheFirstCheck) {
  asio::io_context io;
  TestClock clock;
  std::vector<int> handled;
  auto loop = spawn(io.get_executor(), chunkLoop(clock, 3, handled));
  // Comes before any handler has run, so the coroutine meets the request at its first check and
  // handles no chunk.
  loop.cancel();
  runReady(io);
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(throwsCancelled(loop, io));
}

TEST(Task, AwaitingPassesTheCallersCancellationOnOnlyWhenAsked) {
  struct Case {
    OnCallerCancel onCallerCancel;
    bool innerCancelled;
  };
  for (const auto& c : {Case{OnCallerCancel::leaveTaskRunning, false}, Case{OnCallerCancel::cancelTask, true}}) {
    SCOPED_TRACE(c.innerCancelled ? "cancelTask" : "leaveTaskRunning");
    asio::io_context io;
    TestClock clock;
    auto sleeping = spawn(io.get_executor(), [](TestClock& clock) -> asio::awaitable<int> {
      co_await clock.sleepFor(5s);
      co_return 7;
    }(clock));
    auto caller = spawn(io.get_executor(), awaitValue(sleeping, c.onCallerCancel));
    runReady(io);
    caller.cancel();
    runReady(io);
    // The sleeping task ends early only in the cancelTask case; otherwise it sleeps on, and the
    // cancelled caller still gets its 7 after five seconds.
    EXPECT_EQ(sleeping.isFinished(), c.innerCancelled);
    if (c.innerCancelled) {
      EXPECT_TRUE(throwsCancelled(sleeping, io));
      EXPECT_TRUE(throwsCancelled(caller, io));
    } else {
      clock.advance(5s);
      runReady(io);
      EXPECT_TRUE(caller.isFinished()) << "the caller waits for the value, then returns it";
      EXPECT_FALSE(throwsCancelled(caller, io));
    }
  }
}

TEST(Task, LeavesNothingBehindOnceFinished) {
  asio::io_context io;
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  {
    // The pointer is moved into the coroutine's parameter, which becomes its only owner. The weak
    // pointer therefore expires only when the coroutine itself has been freed.
    auto task = spawn(io.get_executor(), [](std::shared_ptr<int> held) -> asio::awaitable<int> {
      co_return *held;
    }(std::move(owned)));
    runUntilFinished(io, task);
  }
  EXPECT_TRUE(watch.expired());
  // runUntilFinished ends with a restart and a poll, and a poll that finds no outstanding work
  // leaves the context stopped.
  EXPECT_TRUE(io.stopped()) << "no work is left outstanding";
}

// A handle may outlive the loop its task ran on: once the task has ended,
// neither a cancel nor the handle's end may touch that loop (under
// AddressSanitizer, either would read its freed strand service).
TEST(Task, AHandleOutlivesTheLoopItsTaskRanOn) {
  // Declared outside the block, so that the handle can be used after the context is destroyed.
  std::optional<Task<int>> kept;
  {
    asio::io_context gone;
    kept = spawn(gone.get_executor(), fortyTwo());
    runUntilFinished(gone, *kept);
  }
  EXPECT_TRUE(kept->isFinished());
  kept->cancel();
  kept.reset();
}

// A task whose loop shuts down before it finishes lets its awaiters go:
// they hold its state, which holds them, and nothing would free either.
// The last awaiter lets the handle go after the loop is gone.
TEST(Task, AnAbandonedTaskLetsItsAwaitersGo) {
  asio::io_context awaiting;
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  auto abandoned = std::make_unique<asio::io_context>();
  {
    auto task = spawn(abandoned->get_executor(), []() -> asio::awaitable<void> {
      const auto executor = co_await asio::this_coro::executor;
      asio::steady_timer never(executor, std::chrono::hours(1));
      // The hour does not pass during the test, so this wait ends only when its context is
      // destroyed.
      co_await never.async_wait(asio::use_awaitable);
    }());
    // Brings the task to its wait; after this only the destruction of its context can let go of
    // it.
    abandoned->poll();
    // From here the awaiting coroutine alone holds the shared pointer, so watch shows whether that
    // coroutine still exists.
    spawn(awaiting.get_executor(), [](Task<void> t, std::shared_ptr<int> held) -> asio::awaitable<void> {
      co_await t.value();
      (void)held;
    }(task, std::move(owned)));
    runReady(awaiting);
  }
  ASSERT_FALSE(watch.expired()) << "the awaiter waits";
  abandoned.reset();
  runReady(awaiting);  // asio unwinds a dropped coroutine on its own executor
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quellmar::platform
