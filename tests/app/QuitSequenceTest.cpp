/*
 * Drives a quit sequence on a bench whose clock, flags and event loop are moved by hand, so the
 * expected times are exact. A test sets what is still busy, requests the quit, then steps the
 * clock and clears flags at chosen moments. The bench notes the step at which termination was
 * first seen, and the tests compare it with the wait they expect.
 */
#include "app/QuitSequence.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// A quit sequence over a test clock, with the correction and the clipboard
// loan played by flags.
struct QuitBench {
  QuitBench() {
    quit.setRunningCorrection({[this] { return running; }, [this] { ++cancels; }});
  }

  void run() {
    // A poll that runs out of work leaves the context stopped, and later polls would run nothing
    // until it is restarted.
    io.restart();
    io.poll();
  }
  // Advances the clock in 1 ms steps until the loop has ended or `limit` has passed.
  void runUntilTerminatedOr(std::chrono::milliseconds limit, std::function<void(std::chrono::milliseconds)> at = {}) {
    run();
    for (auto elapsed = 0ms; !terminatedAt && elapsed < limit;) {
      clock.advance(1ms);
      elapsed += 1ms;
      // The hook runs before the loop is polled, so a flag cleared at 200 ms is already seen by a
      // check due at 200 ms.
      if (at) at(elapsed);
      run();
      // Looked at only after a step, so an end during the opening run is recorded as 1 ms.
      if (terminated && !terminatedAt) terminatedAt = elapsed;
    }
  }

  asio::io_context io;
  platform::TestClock clock;
  platform::LogCapture logs;
  bool running = false;
  bool clipboardOut = false;
  int cancels = 0;
  bool terminated = false;
  std::optional<std::chrono::milliseconds> terminatedAt;
  // Declared last because its callbacks use the members above, which then exist before it and
  // outlive it.
  QuitSequence quit{{io.get_executor(), clock, [this] { terminated = true; }, [this] { return clipboardOut; }}};
};

struct QuitSequenceTest : ::testing::Test, QuitBench {};

TEST_F(QuitSequenceTest, WithoutACorrectionQuitsAtOnceAndSilently) {
  quit.requestQuit();
  run();
  EXPECT_TRUE(terminated);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(QuitSequenceTest, ConfirmsAtTheFirstCheckAfterTheCorrectionEnds) {
  running = true;
  quit.requestQuit();
  EXPECT_FALSE(terminated);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Quitting while a correction is running, giving it up first"}));
  runUntilTerminatedOr(2s, [this](auto elapsed) {
    if (elapsed == 150ms) running = false;
  });
  // The correction ends at 150 ms, but the sequence notices at a later check, at 160 ms.
  EXPECT_EQ(terminatedAt, 160ms);
}

TEST_F(QuitSequenceTest, GivesACorrectionThatNeverEndsOneSecond) {
  running = true;
  quit.requestQuit();
  runUntilTerminatedOr(3s);
  EXPECT_EQ(terminatedAt, 1000ms);
}

TEST_F(QuitSequenceTest, APasteThatKeepsTheClipboardOutGetsTheSameSecond) {
  struct Case {
    const char* name;
    bool running;
  };
  for (const auto& c : {Case{"with a correction", true}, Case{"without one", false}}) {
    // A fresh bench per case, since terminatedAt keeps its value once set.
    QuitBench t;
    t.running = c.running;
    t.clipboardOut = true;
    t.quit.requestQuit();
    t.runUntilTerminatedOr(5s);
    EXPECT_EQ(t.terminatedAt, 1000ms) << c.name;
  }
}

TEST_F(QuitSequenceTest, WaitsForTheClipboardEvenWithoutACorrection) {
  clipboardOut = true;
  quit.requestQuit();
  EXPECT_FALSE(terminated);
  runUntilTerminatedOr(1s, [this](auto elapsed) {
    if (elapsed == 70ms) clipboardOut = false;
  });
  EXPECT_EQ(terminatedAt, 80ms);
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(QuitSequenceTest, ASecondRequestChangesNothing) {
  running = true;
  quit.requestQuit();
  run();
  clock.advance(500ms);
  run();
  quit.requestQuit();
  EXPECT_EQ(cancels, 1);
  // The count of elapsed time starts again at 0 after the 500 ms jump, so a restarted second would
  // give 1000 ms here.
  runUntilTerminatedOr(3s);
  EXPECT_EQ(terminatedAt, 500ms);  // still the first request's second
  EXPECT_EQ(logs.messages().size(), 1u);
}

// The clipboard goes to its manager after the run and the paste have wound
// down, and the loop ends only once that is done.
TEST_F(QuitSequenceTest, HandsTheClipboardOverLastOfAll) {
  std::vector<std::string> steps;
  quit.setClipboardHandOver([&]() -> asio::awaitable<bool> {
    steps.push_back(clipboardOut ? "handed over with the clipboard out" : "handed over");
    co_await clock.sleepFor(300ms);
    steps.push_back("manager answered");
    co_return true;
  });
  running = true;
  clipboardOut = true;
  quit.requestQuit();
  runUntilTerminatedOr(3s, [this](auto elapsed) {
    if (elapsed == 100ms) running = false;
    if (elapsed == 200ms) clipboardOut = false;
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"handed over", "manager answered"}));
  // The clipboard is back at 200 ms and the hand-over sleeps 300 ms; the correction's end at 100
  // ms does not start it.
  EXPECT_EQ(terminatedAt, 500ms);
}

}  // namespace
}  // namespace quellmar
