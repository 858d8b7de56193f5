/*
 * Counts overlapping calls as one stretch of time: the first hold notes the start, and the last
 * one released adds the stretch to the total.
 */
#include "platform/accessibility/CallBudget.h"

#include <algorithm>
#include <utility>

namespace quellmar::platform {

Clock::Duration CallBudget::spent() const {
  return holds_ > 0 ? spentBefore_ + (clock_.now() - runningSince_) : spentBefore_;
}

Clock::Duration CallBudget::remaining() const { return std::max(limit_ - spent(), Clock::Duration::zero()); }

std::chrono::milliseconds CallBudget::bound(std::chrono::milliseconds perCall) const {
  // Rounded up, so a fraction of a millisecond left still allows 1 ms; a spent budget gives 0.
  return std::min(perCall, std::chrono::ceil<std::chrono::milliseconds>(remaining()));
}

CallBudget::Hold::Hold(std::shared_ptr<CallBudget> budget) : budget_(std::move(budget)) {
  if (budget_ && budget_->holds_++ == 0) budget_->runningSince_ = budget_->clock_.now();
}

CallBudget::Hold::~Hold() {
  if (budget_ && --budget_->holds_ == 0) budget_->spentBefore_ += budget_->clock_.now() - budget_->runningSince_;
}

}  // namespace quellmar::platform
