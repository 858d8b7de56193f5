#pragma once

#include "platform/accessibility/Accessibility.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quellmar::platform {

class Clock;

// How an application answers one call other than in time and as asked.
// Late and lost ones the caller waits its call's limit for and gets
// `timedOut`, and the session counts the application as not responding
// from then on.
enum class FakeCallFate {
  late,    // it is done all the same (seen by the calls that come after it)
  lost,    // it is never done
  failed,  // answered at once with `failed`, and not done
};

// One scripted object of the fake tree.
struct FakeNode {
  std::map<std::string, AttributeValue, std::less<>> attributes;
  std::set<std::string, std::less<>> settable;
  // Scripted failures of single attributes (read, settable check and set).
  std::map<std::string, AccessibilityErrorKind, std::less<>> errors;
  // "AXBoundsForRange", "AXLineForIndex", "AXRangeForLine", ...
  std::map<std::string, std::function<AttributeResult(const AttributeValue&)>, std::less<>> parameterized;
  // Consulted before `attributes` on every read: a value or error to give
  // instead (a field that changes between polls), or none for the usual one.
  std::function<std::optional<AttributeResult>(std::string_view name)> onRead;
  // Replaces the default effect of a set (see FakeAccessibility).
  std::function<void(FakeNode& node, std::string_view name, const AttributeValue& value)> onSet;
  // Replaces the default effect of a replaceText.
  std::function<void(FakeNode& node, TextRange range, const std::u16string& replacement)> onReplace;
  // Every call to this node times out.
  bool frozen = false;
  // Asked before every call to this node, named as in FakeAccessibility's
  // log ("get AXValue", "replace", ...): none answers it as asked.
  std::function<std::optional<FakeCallFate>(std::string_view call)> fate;
  // How long each call takes on the fake's clock (see setClock): one
  // longer than its limit ends as a late one.
  std::chrono::milliseconds answerDelay{0};
};

// A scripted accessibility tree for unit tests, with a log of every call.
// Nodes are made on first mention. Setting an attribute stores the value;
// replacing text edits a string "AXValue" and moves the ends of
// "AXSelectedTextRange" with the text around them, as a text field does (an
// end at the replaced range goes after the inserted text); an error scripted
// for "AXSelectedText" refuses it.
// A frozen node's call fails with `timedOut`, and later calls of that
// session to the same application fail with `notResponding`, as the real
// sessions do; so does a call whose fate is late or lost. With a clock, a
// call that takes time sleeps on it, as long as its delay or at most its
// limit (the session's timeout, or what is left of its budget), the budget
// spent meanwhile; once the budget is spent every call fails at once.
class FakeAccessibility final : public Accessibility {
 public:
  FakeAccessibility();
  ~FakeAccessibility() override;

  FakeNode& node(const AccessibleElement& element);
  // What a text field does when its text in `range` is replaced; false when
  // the range does not fit its value.
  static bool replaceText(FakeNode& node, TextRange range, const std::u16string& replacement);
  void setFocused(pid_t processID, std::optional<AccessibleElement> element);
  // How much of itself the application shows (everything unless set), and
  // what waking it does (nothing unless set).
  void setShown(pid_t processID, AccessibilitySession::Shown shown) { shown_[processID] = shown; }
  void setWakeEffect(pid_t processID, std::function<void()> effect) { wakeEffects_[processID] = std::move(effect); }
  // The process whose objects `application`'s are (or that embeds them);
  // an application without one belongs to every process.
  void setOwner(const std::string& application, pid_t processID) { owners_[application] = processID; }

  // "focused <pid>", "wake <pid>", "get <name> <path>", "param <name> <path>",
  // "settable <name> <path>", "set <name> <path>",
  // "replace <path> <location> <length>", in call order.
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The timeout of the last session made.
  std::optional<std::chrono::milliseconds> lastSessionTimeout() const { return lastTimeout_; }
  // Where calls that take time sleep; none: they take none.
  void setClock(Clock* clock) { clock_ = clock; }

  // Trust as the bus reports it; setTrusted tells the observers.
  void setTrusted(bool trusted);
  void setBusAnswers(bool answers) { busAnswers_ = answers; }
  // How long each next trust read takes on the clock, answering the trust
  // as it was when asked; the reads after these take none.
  void setTrustReadDurations(std::deque<std::chrono::milliseconds> durations) {
    trustReadDurations_ = std::move(durations);
  }
  int trustRequests() const { return trustRequests_; }

  using Accessibility::session;
  std::unique_ptr<AccessibilitySession> session(std::chrono::milliseconds timeout,
                                                std::shared_ptr<CallBudget> budget) override;
  asio::awaitable<bool> isProcessTrusted() override;
  asio::awaitable<bool> requestTrust() override;
  Subscription observeTrust(std::function<void()> onChange) override;

 private:
  class Session;
  struct ElementLess {
    bool operator()(const AccessibleElement& a, const AccessibleElement& b) const;
  };

  void log(std::string_view verb, std::string_view name, const AccessibleElement& element);

  std::map<AccessibleElement, FakeNode, ElementLess> nodes_;
  std::map<pid_t, std::optional<AccessibleElement>> focused_;
  std::map<pid_t, AccessibilitySession::Shown> shown_;
  std::map<pid_t, std::function<void()>> wakeEffects_;
  std::map<std::string, pid_t, std::less<>> owners_;
  std::vector<std::string> calls_;
  std::optional<std::chrono::milliseconds> lastTimeout_;
  Clock* clock_ = nullptr;
  bool trusted_ = true;
  bool busAnswers_ = true;
  std::deque<std::chrono::milliseconds> trustReadDurations_;
  int trustRequests_ = 0;
  std::shared_ptr<std::map<int, std::function<void()>>> trustObservers_;
  int nextObserver_ = 0;
};

}  // namespace quellmar::platform
