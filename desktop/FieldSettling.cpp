/*
 * Polls a field until it shows the outcome of a write or a selection, or until a fixed number of
 * steps is used up. The waits read first and sleep after, so a field that is already right costs
 * no sleep, and they read once more after the last step. Cancellation does not end a wait: a step
 * either sleeps on regardless or is cut short and still counted.
 */
#include "desktop/FieldSettling.h"

#include "desktop/TextTarget.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/Task.h"

#include <asio/this_coro.hpp>

namespace quellmar::desktop {

namespace {

// Counts sleeps, not elapsed time: slow accessibility reads come on top of the budget.
constexpr int budgetSteps = settleBudget / settleStep;

asio::awaitable<void> step(platform::Clock& clock, OnCancelledSleep onCancelled) {
  if (onCancelled == OnCancelledSleep::sleepOn) {
    co_await sleepIgnoringCancellation(clock, settleStep);
    co_return;
  }
  try {
    co_await clock.sleepFor(settleStep);
  } catch (const platform::Cancelled&) {
    // An interrupted step counts as taken.
  }
}

}  // namespace

asio::awaitable<void> sleepIgnoringCancellation(platform::Clock& clock, platform::Clock::Duration duration) {
  // A task of its own, which the caller's cancellation does not reach.
  const auto executor = co_await asio::this_coro::executor;
  // The caller waits for this task but leaves it running when cancelled, so the full duration
  // passes.
  const auto sleeping = platform::spawn(executor, clock.sleepFor(duration));
  co_await sleeping.value(platform::OnCallerCancel::leaveTaskRunning);
}

asio::awaitable<bool> waitForValueChange(platform::AccessibilitySession& session, platform::Clock& clock,
                                         const std::u16string& oldValue, const platform::AccessibleElement& element,
                                         OnCancelledSleep onCancelled) {
  for (int taken = 0; taken < budgetSteps; ++taken) {
    const auto value = co_await TextTarget::stringAttribute(session, "AXValue", element);
    // An unreadable value is no evidence of a change, so polling goes on.
    if (value && *value != oldValue) co_return true;
    co_await step(clock, onCancelled);
  }
  // The last sleep has not been followed by a read yet; with 3 steps the value is read 4 times.
  const auto last = co_await TextTarget::stringAttribute(session, "AXValue", element);
  co_return last && *last != oldValue;
}

asio::awaitable<bool> waitForValue(platform::AccessibilitySession& session, platform::Clock& clock,
                                   const std::u16string& expected, const platform::AccessibleElement& element) {
  for (int taken = 0;; ++taken) {
    const auto value = co_await TextTarget::stringAttribute(session, "AXValue", element);
    if (value && *value == expected) co_return true;
    // Checked after the read and before the sleep, so no step is spent without a look at its
    // result.
    if (taken == budgetSteps) co_return false;
    co_await step(clock, OnCancelledSleep::countAsStep);
  }
}

asio::awaitable<bool> waitForSelection(platform::AccessibilitySession& session, platform::Clock& clock,
                                       platform::TextRange range, const platform::AccessibleElement& element) {
  for (int taken = 0;; ++taken) {
    // A selection that cannot be read equals no range, so it keeps the wait going until the steps
    // run out.
    if (co_await TextTarget::rangeAttribute(session, "AXSelectedTextRange", element) == range) co_return true;
    if (taken == budgetSteps) co_return false;
    co_await step(clock, OnCancelledSleep::countAsStep);
  }
}

asio::awaitable<bool> waitForWholeSelection(platform::AccessibilitySession& session, platform::Clock& clock,
                                            const std::u16string& value, const platform::AccessibleElement& element) {
  // Counted in UTF-16 units: a value of 12 units waits for {0, 12}.
  const platform::TextRange whole{0, static_cast<std::int64_t>(value.size())};
  for (int taken = 0;; ++taken) {
    const auto selected = co_await TextTarget::rangeAttribute(session, "AXSelectedTextRange", element);
    // Unlike waitForSelection, an unreadable selection ends the wait with true, so true does not
    // prove that the whole value is selected.
    if (!selected || *selected == whole) co_return true;
    if (taken == budgetSteps) co_return false;
    co_await step(clock, OnCancelledSleep::countAsStep);
  }
}

}  // namespace quellmar::desktop
