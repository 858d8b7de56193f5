/*
 * Checks a time allowance for calls that is charged while at least one Hold exists. A Hold starts
 * the charge when built and stops it when destroyed, and bound cuts a call's own timeout down to
 * what is left. A test clock moves time by hand, so the sums are exact.
 */
#include "platform/accessibility/CallBudget.h"

#include "platform/concurrency/fake/TestClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// Only time with a call under way is spent, overlapping calls once.
TEST(CallBudget, SpendsOnlyWhileACallIsUnderWay) {
  TestClock clock;
  const auto budget = std::make_shared<CallBudget>(clock, 1000ms);
  clock.advance(5s);
  EXPECT_EQ(budget->remaining(), 1000ms) << "no call was under way";
  {
    CallBudget::Hold first(budget);
    clock.advance(300ms);
    {
      CallBudget::Hold overlapping(budget);
      clock.advance(200ms);
    }
    // The overlap is charged once: 300 + 200 = 500 ms are gone, not 700.
    EXPECT_EQ(budget->remaining(), 500ms);
  }
  clock.advance(10s);
  EXPECT_EQ(budget->remaining(), 500ms);
  EXPECT_FALSE(budget->isSpent());
}

// A call's frame may be destroyed after the session and the run that gave
// it the budget.
TEST(CallBudget, AHoldKeepsItsBudget) {
  TestClock clock;
  auto budget = std::make_shared<CallBudget>(clock, 1000ms);
  // The optional lets the test end the hold at a chosen moment instead of at the end of the scope.
  std::optional<CallBudget::Hold> call(budget);
  const std::weak_ptr<CallBudget> seen = budget;
  budget.reset();
  EXPECT_FALSE(seen.expired());
  call.reset();
  EXPECT_TRUE(seen.expired());
}

TEST(CallBudget, BoundsEachCallByWhatIsLeftAndEndsAtZero) {
  TestClock clock;
  const auto budget = std::make_shared<CallBudget>(clock, 2000ms);
  EXPECT_EQ(budget->bound(1500ms), 1500ms);
  std::optional<CallBudget::Hold> call(budget);
  clock.advance(1200ms);
  // A call still under way already counts: 2000 - 1200 = 800 ms, less than the 1500 asked for.
  EXPECT_EQ(budget->bound(1500ms), 800ms);
  clock.advance(1500ms);
  EXPECT_EQ(budget->remaining(), Clock::Duration::zero()) << "never below zero";
  EXPECT_EQ(budget->bound(1500ms), 0ms);
  EXPECT_TRUE(budget->isSpent());
  // Ending the call gives nothing back.
  call.reset();
  EXPECT_TRUE(budget->isSpent());
}

}  // namespace
}  // namespace quellmar::platform
