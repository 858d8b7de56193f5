#pragma once

#include "platform/accessibility/AccessibilitySession.h"
#include "platform/concurrency/Clock.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace quellmar::desktop {

// The watchers a write decides by: a budget of 200 ms counted in 20 ms steps
// on the clock (the steps are counted, not the time the reads take), so the
// value is read at most 11 times.
inline constexpr std::chrono::milliseconds settleBudget{200};
inline constexpr std::chrono::milliseconds settleStep{20};

// What a cancelled task's sleep does inside a watcher.
enum class OnCancelledSleep {
  countAsStep,  // the step is taken at once
  sleepOn,      // the step still lasts its 20 ms (the paste's keys are sent:
                // the clipboard must stay ours until the field has taken it)
};

// True when "AXValue" changed away from `oldValue` within the budget. A value
// that cannot be read is no change: a busy application is not written yet.
asio::awaitable<bool> waitForValueChange(platform::AccessibilitySession& session, platform::Clock& clock,
                                         const std::u16string& oldValue, const platform::AccessibleElement& element,
                                         OnCancelledSleep onCancelled = OnCancelledSleep::countAsStep);

// True when "AXValue" became exactly `expected` within the budget; an
// unreadable value keeps it polling.
asio::awaitable<bool> waitForValue(platform::AccessibilitySession& session, platform::Clock& clock,
                                   const std::u16string& expected, const platform::AccessibleElement& element);

// True when "AXSelectedTextRange" became exactly `range` within the budget:
// a browser selects in its page's process, a moment after it answered.
asio::awaitable<bool> waitForSelection(platform::AccessibilitySession& session, platform::Clock& clock,
                                       platform::TextRange range, const platform::AccessibleElement& element);

// True when "AXSelectedTextRange" became the whole of `value` within the
// budget, or never read at all (a field that shows no selection); false when
// it still reads as something else: an editor whose Ctrl+A selects a moment
// later would take a paste at its caret.
asio::awaitable<bool> waitForWholeSelection(platform::AccessibilitySession& session, platform::Clock& clock,
                                            const std::u16string& value, const platform::AccessibleElement& element);

// Sleeps `duration` on `clock` whether or not the calling task is cancelled.
asio::awaitable<void> sleepIgnoringCancellation(platform::Clock& clock, platform::Clock::Duration duration);

}  // namespace quellmar::desktop
