/*
 * Runs a FrontmostApplicationWaker against fake accessibility and workspace objects and counts the
 * "wake <pid>" entries left in the fake's call log. Work queued on the io_context moves when a
 * test polls it, and time comes from a TestClock, so thirty seconds of retries need no real
 * waiting. A scenario sets the accessibility state, brings a process to the front, runs the clock
 * on and compares the count.
 */
#include "desktop/FrontmostApplicationWaker.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/workspace/fake/FakeWorkspace.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quellmar::desktop {
namespace {

using namespace std::chrono_literals;
using Shown = platform::AccessibilitySession::Shown;

constexpr pid_t ownProcess = 100;
constexpr pid_t browserProcess = 42;
constexpr pid_t editorProcess = 43;

// The waker is built from references to the members above it, so it must stay last: it is then
// constructed after them and destroyed before them.
struct WakerFixture {
  asio::io_context io;
  platform::TestClock clock;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  FrontmostApplicationWaker waker{io.get_executor(), accessibility, workspace, clock, ownProcess};

  void bringToFront(pid_t processID) {
    workspace.activate(platform::RunningApplication{processID, "org.example.App", 7});
  }

  // Runs what is due, moving the test clock on by `duration` in small steps.
  void runFor(platform::Clock::Duration duration) {
    const auto until = clock.now() + duration;
    while (true) {
      // A poll that runs out of work leaves the io_context stopped, and a stopped context runs
      // nothing more until it is restarted.
      io.restart();
      io.poll();
      // Tested after the poll, so work due exactly at the end still runs: runFor(1s) polls 101
      // times and advances the clock 100 times.
      if (clock.now() >= until) return;
      clock.advance(10ms);
    }
  }

  long wakes(pid_t processID) const {
    // Compares the whole entry, so a wake of process 42 is not mistaken for one of process 4.
    return std::ranges::count(accessibility.calls(), "wake " + std::to_string(processID));
  }
};

// Each application brought to the front is woken once, while accessibility
// is allowed; this process's own windows never are.
TEST(FrontmostApplicationWaker, WakesTheApplicationBroughtToTheFrontWhileAllowed) {
  struct Case {
    const char* name;
    bool allowed;
    pid_t front;
    long wakes;
  };
  const Case cases[]{
      {"anotherApplication", true, browserProcess, 1},
      {"notAllowed", false, browserProcess, 0},
      {"ownWindows", true, ownProcess, 0},
  };
  for (const auto& given : cases) {
    SCOPED_TRACE(given.name);
    WakerFixture f;
    f.accessibility.setTrusted(given.allowed);
    f.bringToFront(given.front);
    // Long enough for a repeat to show up, so a count of 1 also means the application was not
    // woken again.
    f.runFor(10s);
    EXPECT_EQ(f.wakes(given.front), given.wakes);
  }
}

TEST(FrontmostApplicationWaker, WakesTheApplicationAlreadyInFront) {
  asio::io_context io;
  platform::TestClock clock;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  // Set before the waker exists, so no activation can reach it: it has to look up the front
  // application itself. A single poll with the clock unmoved is enough for the wake.
  workspace.setFrontmost(platform::RunningApplication{browserProcess, "org.example.App", 7});
  FrontmostApplicationWaker waker{io.get_executor(), accessibility, workspace, clock, ownProcess};
  io.poll();
  EXPECT_EQ(std::ranges::count(accessibility.calls(), "wake " + std::to_string(browserProcess)), 1);
}

// A program still starting comes to the front before it joins the bus: it
// is asked again until it has joined, and for a bounded time only.
TEST(FrontmostApplicationWaker, AsksAStartingProgramAgainUntilItJoinsTheBus) {
  {
    WakerFixture f;
    f.accessibility.setShown(browserProcess, Shown::nothing);
    f.bringToFront(browserProcess);
    f.runFor(1s);
    const auto beforeJoining = f.wakes(browserProcess);
    // A lower bound rather than an exact count, which leaves the retry step free to change within
    // reason.
    EXPECT_GE(beforeJoining, 4);
    f.accessibility.setShown(browserProcess, Shown::windowsOnly);
    f.runFor(10s);
    EXPECT_EQ(f.wakes(browserProcess), beforeJoining + 1) << "woken once it joined, then left alone";
  }
  {
    WakerFixture f;
    f.accessibility.setShown(browserProcess, Shown::nothing);
    f.bringToFront(browserProcess);
    f.runFor(30s);
    // Tries fall at 0, one step, two steps and so on up to the limit itself, hence the extra one:
    // a limit of ten steps would give eleven tries.
    const auto tries = FrontmostApplicationWaker::joinLimit / FrontmostApplicationWaker::joinStep + 1;
    EXPECT_EQ(f.wakes(browserProcess), tries) << "never on the bus: asked for a bounded time";
  }
  {
    WakerFixture f;
    f.accessibility.setShown(browserProcess, Shown::nothing);
    f.bringToFront(browserProcess);
    f.runFor(1s);
    f.bringToFront(editorProcess);
    // Read after the switch but before time moves on, so a retry still pending for the browser
    // would raise the count.
    const auto whenLeft = f.wakes(browserProcess);
    f.runFor(10s);
    EXPECT_EQ(f.wakes(browserProcess), whenLeft) << "the next application in front ends the asking";
    EXPECT_EQ(f.wakes(editorProcess), 1);
  }
}

}  // namespace
}  // namespace quellmar::desktop
