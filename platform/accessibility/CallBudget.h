#pragma once

#include "platform/concurrency/Clock.h"

#include <chrono>
#include <memory>

namespace quellmar::platform {

// The time one correction run may spend waiting for other applications'
// accessibility answers, whatever sessions it makes: a stopwatch that runs
// while at least one of the run's calls is under way, and a limit on what
// it may show. Sleeps between calls (a field given time to settle) and the
// corrector's own work do not count. Main thread only.
class CallBudget {
 public:
  CallBudget(const Clock& clock, Clock::Duration limit) : clock_(clock), limit_(limit) {}
  CallBudget(const CallBudget&) = delete;
  CallBudget& operator=(const CallBudget&) = delete;

  // What is left; zero once spent.
  Clock::Duration remaining() const;
  bool isSpent() const { return remaining() <= Clock::Duration::zero(); }
  // A call's limit within the budget: `perCall`, or less when less is left.
  std::chrono::milliseconds bound(std::chrono::milliseconds perCall) const;
  // A call of the run that an application did not answer within its limit:
  // the run may end for it without having spent the budget.
  void noteUnanswered() { ++unanswered_; }
  int unanswered() const { return unanswered_; }

  // Held while a call is under way; holds that overlap count once. It
  // keeps the budget: a call's frame may be destroyed after its session.
  class Hold {
   public:
    explicit Hold(std::shared_ptr<CallBudget> budget);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::shared_ptr<CallBudget> budget_;
  };

 private:
  Clock::Duration spent() const;

  const Clock& clock_;
  Clock::Duration limit_;
  Clock::Duration spentBefore_{};
  Clock::Instant runningSince_{};
  int holds_ = 0;
  int unanswered_ = 0;
};

}  // namespace quellmar::platform
