/*
 * Races a scripted model call against a time limit and checks what the waiting caller gets: the
 * answer, nothing, or the call's error. Race spawns the caller on its own loop, steps a test clock
 * second by second and runs whatever became ready. The call and the result record what happened on
 * each side, so a test can check both the caller's resumption and the fate of the call. After each
 * run no sleeper or task may be left over.
 */
#include "platform/concurrency/AnswerWithin.h"

#include "Drive.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using testing::runReady;

// A model call that answers after `delay`, or fails with `error`; it notes
// whether it was started and how it ended.
struct ScriptedCall {
  Clock::Duration delay;
  std::optional<std::string> answer;
  bool fails = false;
  // Waits in a task of its own, so that cancelling the call does not cut it short.
  bool ignoresCancellation = false;

  // From here on the fields are written by perform and read by the tests after the run.
  int starts = 0;
  bool cancelled = false;
  bool finished = false;
};

asio::awaitable<void> sleepOn(Clock& clock, Clock::Duration delay) { co_await clock.sleepFor(delay); }

asio::awaitable<std::optional<std::string>> perform(std::shared_ptr<ScriptedCall> call, Clock& clock) {
  ++call->starts;
  try {
    if (call->ignoresCancellation) {
      // The sleep runs as a separate task, which a cancellation of this one does not reach, so the
      // call lasts its full delay.
      co_await spawn(co_await asio::this_coro::executor, sleepOn(clock, call->delay)).value();
    } else {
      co_await clock.sleepFor(call->delay);
    }
  } catch (const Cancelled&) {
    call->cancelled = true;
    // Passed on after being noted, so that the task still ends as cancelled.
    throw;
  }
  // Set before the failure is thrown: it means the delay ran out, not that there was an answer.
  call->finished = true;
  if (call->fails) throw std::runtime_error("model failed");
  co_return call->answer;
}

struct RaceResult {
  // The test clock starts at the zero instant, so the time of resumption is also the time passed.
  // A caller that was not resumed gives the largest duration, which matches no expected value.
  Clock::Duration resumedAfter() const {
    return resumedAt ? *resumedAt - Clock::Instant{} : Clock::Duration::max();
  }

  int resumptions = 0;
  std::optional<std::string> answer;
  std::string error;
  std::optional<Clock::Instant> resumedAt;
  bool cancelledAfterwards = false;
};

asio::awaitable<void> race(std::shared_ptr<ScriptedCall> call, Clock::Duration limit, TestClock& clock,
                           RaceResult& result) {
  auto executor = co_await asio::this_coro::executor;
  try {
    result.answer = co_await answerWithin(limit, perform(call, clock), clock, executor);
  } catch (const std::exception& error) {
    result.error = error.what();
  }
  // Reached after an answer and after an error alike; any value but 1 means the caller was not
  // resumed exactly once.
  ++result.resumptions;
  result.resumedAt = clock.now();
  result.cancelledAfterwards = co_await isCancelled();
}

// One race on a loop and a clock of its own.
struct Race {
  // Runs the race, moving the clock a second at a time up to `until`.
  RaceResult run(std::shared_ptr<ScriptedCall> call, Clock::Duration limit, Clock::Duration until = 30s,
                     bool cancelCaller = false) {
    RaceResult result;
    auto caller = spawn(io.get_executor(), race(call, limit, clock, result));
    runReady(io);
    // The first runReady has already brought the race to its waits, so the cancellation arrives in
    // the middle of it.
    if (cancelCaller) {
      caller.cancel();
      runReady(io);
    }
    // Steps of a second let each wake-up be handled at its own time; one jump of 30 s would make
    // every resumption look 30 s late.
    for (auto passed = 0s; passed < until; passed += 1s) {
      clock.advance(1s);
      runReady(io);
    }
    // The default 30 s outlast every delay and limit used here, so a remaining sleeper is one that
    // nobody ended.
    EXPECT_EQ(clock.sleeperCount(), 0u) << "no task is left asleep";
    EXPECT_TRUE(io.stopped()) << "no task is left running";
    return result;
  }

  asio::io_context io;
  TestClock clock;
};

TEST(AnswerWithin, TakesTheAnswerThatComesWithinTheLimitElseNone) {
  struct Case {
    const char* name;
    Clock::Duration delay, limit;
    std::optional<std::string> answer, expected;
    Clock::Duration resumedAfter;
  };
  const Case cases[] = {
      {"answer in 2 s under 6 s", 2s, 6s, "fixed", "fixed", 2s},
      {"answer in 7 s under 6 s", 7s, 6s, "late", std::nullopt, 6s},
      {"answer in 5 s under the 3 s left", 5s, 3s, "late", std::nullopt, 3s},
      {"no answer in 1 s", 1s, 6s, std::nullopt, std::nullopt, 1s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto call = std::make_shared<ScriptedCall>();
    call->delay = c.delay;
    call->answer = c.answer;
    const auto result = Race{}.run(call, c.limit);
    EXPECT_EQ(result.resumptions, 1);
    EXPECT_EQ(result.answer, c.expected);
    EXPECT_EQ(result.resumedAfter(), c.resumedAfter);
    // With 7 s against 6 s the limit wins and the call is cancelled; with 2 s against 6 s it ends
    // by itself.
    EXPECT_EQ(call->cancelled, c.delay > c.limit) << "the timer cancels the call it outlasted";
  }
}

TEST(AnswerWithin, ANonPositiveLimitGivesNoneWithoutStartingTheCall) {
  for (auto limit : {0s, -1s}) {
    auto call = std::make_shared<ScriptedCall>();
    call->answer = "fixed";
    // The clock does not move at all, so the caller must be resumed without any waiting.
    const auto result = Race{}.run(call, limit, 0s);
    EXPECT_EQ(result.resumptions, 1);
    EXPECT_EQ(result.answer, std::nullopt);
    EXPECT_EQ(call->starts, 0);
  }
}

TEST(AnswerWithin, DropsALateAnswerOfACallThatIgnoresCancellation) {
  auto call = std::make_shared<ScriptedCall>();
  call->delay = 9s;
  call->answer = "late";
  call->ignoresCancellation = true;
  // The caller goes on at 6 s while the call sleeps until 9 s; the run continues to 30 s, so its
  // late answer does arrive and must be dropped.
  const auto result = Race{}.run(call, 6s);
  EXPECT_TRUE(call->finished) << "the call ran to its end";
  EXPECT_EQ(result.resumptions, 1);
  EXPECT_EQ(result.answer, std::nullopt);
  EXPECT_EQ(result.resumedAfter(), 6s);
}

TEST(AnswerWithin, CancellingTheCallerReachesNeitherTask) {
  auto call = std::make_shared<ScriptedCall>();
  call->delay = 2s;
  call->answer = "fixed";
  const auto result = Race{}.run(call, 6s, 30s, /*cancelCaller=*/true);
  // The cancelled caller still waits for the race and gets the answer at 2 s, as if undisturbed.
  EXPECT_FALSE(call->cancelled);
  EXPECT_EQ(result.answer, "fixed");
  EXPECT_EQ(result.resumedAfter(), 2s);
  EXPECT_TRUE(result.cancelledAfterwards) << "the caller's own next check still sees the cancellation";
}

TEST(AnswerWithin, PassesOnAnErrorThatComesFirst) {
  auto call = std::make_shared<ScriptedCall>();
  call->delay = 1s;
  call->fails = true;
  const auto result = Race{}.run(call, 6s);
  EXPECT_EQ(result.resumptions, 1);
  EXPECT_EQ(result.error, "model failed");
}

TEST(AnswerWithin, KeepsNothingOfTheCallOnceTheRaceIsOver) {
  auto call = std::make_shared<ScriptedCall>();
  call->delay = 2s;
  call->answer = "fixed";
  std::weak_ptr<ScriptedCall> watch = call;
  // The test gives its own reference away, and the temporary Race is destroyed with its loop at
  // the end of this statement. Whatever still held the call afterwards would have outlived both.
  Race{}.run(std::move(call), 6s);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quellmar::platform
