/*
 * An in-memory accessibility tree that answers from scripted nodes and logs what it is asked. The
 * sessions it hands out keep a reference back to it and share its nodes, so what one session sets
 * the next one reads. A node call is logged first, then passes through `arrive`, which settles its
 * delay, timeout or refusal, and only then touches the node. Which applications stopped responding
 * is remembered per session, so a new session starts afresh. The fake must outlive its sessions.
 */
#include "platform/accessibility/fake/FakeAccessibility.h"

#include "platform/concurrency/Clock.h"

#include <fmt/core.h>

#include <set>
#include <tuple>

namespace quellmar::platform {

namespace {

// The path, with the run appended when there is one: path "/a" with a run from 3 to 7 gives
// "/a#3-7". The application is left out, so equal paths in two applications look the same in the
// log.
std::string describe(const AccessibleElement& element) {
  std::string text = element.path;
  if (element.run) text += fmt::format("#{}-{}", element.run->start, element.run->end);
  return text;
}

// Where an offset of the text goes when `range` becomes `inserted` units.
std::int64_t moved(std::int64_t offset, TextRange range, std::int64_t inserted) {
  // With the range 2 to 5 replaced by 4 units, offset 1 stays 1, offset 3 lies inside and becomes
  // 2 + 4 = 6, and offset 8 becomes 8 + 4 - 3 = 9. The range's own end, 5, takes the last branch
  // and also lands on 6.
  if (offset < range.location) return offset;
  if (offset < range.end()) return range.location + inserted;
  return offset + inserted - range.length;
}

}  // namespace

// Orders by application, then path, then run. The leading 0 or 1 keeps an element without a run
// apart from one whose run is 0 to 0, so the two get separate nodes.
bool FakeAccessibility::ElementLess::operator()(const AccessibleElement& a, const AccessibleElement& b) const {
  auto runKey = [](const AccessibleElement& e) {
    return e.run ? std::tuple(1, e.run->start, e.run->end) : std::tuple(0, std::int64_t{0}, std::int64_t{0});
  };
  return std::tuple(a.application, a.path, runKey(a)) < std::tuple(b.application, b.path, runKey(b));
}

class FakeAccessibility::Session final : public AccessibilitySession {
 public:
  Session(FakeAccessibility& owner, std::chrono::milliseconds timeout, std::shared_ptr<CallBudget> budget)
      : owner_(owner), timeout_(timeout), budget_(std::move(budget)) {}

  asio::awaitable<std::optional<AccessibleElement>> focusedElement(pid_t processID) override {
    owner_.calls_.push_back(fmt::format("focused {}", processID));
    // The call is in the log even when the spent budget keeps it from being answered.
    if (budget_ && budget_->isSpent()) co_return std::nullopt;
    auto found = owner_.focused_.find(processID);
    if (found == owner_.focused_.end()) co_return std::nullopt;
    co_return found->second;
  }

  // Not logged: it asks the bus daemon, not the application.
  asio::awaitable<bool> belongsTo(const AccessibleElement& element, pid_t processID) override {
    const auto owner = owner_.owners_.find(element.application);
    co_return owner == owner_.owners_.end() || owner->second == processID;
  }

  asio::awaitable<Shown> shown(pid_t processID) override {
    auto found = owner_.shown_.find(processID);
    co_return found == owner_.shown_.end() ? Shown::everything : found->second;
  }

  // An application that shows nothing is not there to be woken.
  asio::awaitable<bool> wake(pid_t processID) override {
    owner_.calls_.push_back(fmt::format("wake {}", processID));
    const auto shown = co_await this->shown(processID);
    if (shown == Shown::nothing) co_return false;
    // The effect runs before the caller resumes, so whatever it changes in the tree is there for
    // the caller's next read. Waking goes through neither `arrive` nor the budget.
    if (auto effect = owner_.wakeEffects_.find(processID); effect != owner_.wakeEffects_.end()) effect->second();
    co_return true;
  }

  asio::awaitable<AttributeResult> attribute(const AccessibleElement& element, std::string_view name) override {
    owner_.log("get", name, element);
    // Held until the coroutine ends, so it covers the sleep inside `arrive`.
    const CallBudget::Hold spending(budget_);
    const auto arrival = co_await arrive(element, fmt::format("get {}", name));
    // Only `failure` matters to a read: it has no effect to carry out, so late and lost look the
    // same here.
    if (arrival.failure) co_return unexpectedCase(*arrival.failure);
    // Fetched after the wait, so the read sees changes made to the node while the call was
    // sleeping.
    FakeNode& node = owner_.node(element);
    // A scripted answer wins over `errors` as well as over the stored attributes.
    if (node.onRead) {
      if (auto scripted = node.onRead(name)) co_return *scripted;
    }
    if (auto error = node.errors.find(name); error != node.errors.end()) co_return unexpectedCase(error->second);
    auto found = node.attributes.find(name);
    if (found == node.attributes.end()) co_return unexpectedCase(AccessibilityErrorKind::noValue);
    co_return found->second;
  }

  asio::awaitable<AttributeResult> parameterizedAttribute(const AccessibleElement& element, std::string_view name,
                                                          AttributeValue parameter) override {
    owner_.log("param", name, element);
    const CallBudget::Hold spending(budget_);
    const auto arrival = co_await arrive(element, fmt::format("param {}", name));
    if (arrival.failure) co_return unexpectedCase(*arrival.failure);
    FakeNode& node = owner_.node(element);
    auto found = node.parameterized.find(name);
    // An unscripted parameterized attribute is `notSupported`, whereas a missing plain one is
    // `noValue`. Neither `onRead` nor `errors` is consulted here.
    if (found == node.parameterized.end()) co_return unexpectedCase(AccessibilityErrorKind::notSupported);
    co_return found->second(parameter);
  }

  asio::awaitable<bool> isSettable(const AccessibleElement& element, std::string_view name) override {
    owner_.log("settable", name, element);
    const CallBudget::Hold spending(budget_);
    const auto arrival = co_await arrive(element, fmt::format("settable {}", name));
    if (arrival.failure) co_return false;
    FakeNode& node = owner_.node(element);
    co_return !node.errors.contains(name) && node.settable.contains(name);
  }

  asio::awaitable<bool> setAttribute(const AccessibleElement& element, std::string_view name,
                                     AttributeValue value) override {
    owner_.log("set", name, element);
    const CallBudget::Hold spending(budget_);
    const auto arrival = co_await arrive(element, fmt::format("set {}", name));
    // Tests `done`, not `failure`, because a late set must still store its value. With a delay of
    // 500 ms and a limit of 200 ms the value is stored, yet the caller gets false from the last
    // line.
    if (!arrival.done) co_return false;
    FakeNode& node = owner_.node(element);
    if (node.errors.contains(name)) co_return false;
    if (node.onSet) {
      node.onSet(node, name, value);
    } else {
      node.attributes.insert_or_assign(std::string(name), std::move(value));
    }
    co_return !arrival.failure;
  }

  asio::awaitable<CallResult> replaceText(const AccessibleElement& element, TextRange range,
                                          const std::u16string& replacement) override {
    owner_.calls_.push_back(fmt::format("replace {} {} {}", describe(element), range.location, range.length));
    const CallBudget::Hold spending(budget_);
    const auto arrival = co_await arrive(element, "replace");
    // `arrive` never clears `done` without giving a failure, which is what makes this dereference
    // valid. A new outcome there has to keep to that.
    if (!arrival.done) co_return unexpectedCase(*arrival.failure);
    FakeNode& node = owner_.node(element);
    // The scripted kind is not passed on: any error under this name comes back as `failed`.
    if (node.errors.contains("AXSelectedText")) co_return unexpectedCase(AccessibilityErrorKind::failed);
    bool done = true;
    if (node.onReplace) {
      node.onReplace(node, range, replacement);
    } else {
      done = FakeAccessibility::replaceText(node, range, replacement);
    }
    // A late call reports its timeout ahead of the edit's own outcome, even when the range did not
    // fit.
    if (arrival.failure) co_return unexpectedCase(*arrival.failure);
    if (!done) co_return unexpectedCase(AccessibilityErrorKind::failed);
    co_return CallResult{};
  }

 private:
  // How a call fares before it reaches the node: `failure` is what it gives
  // the caller, `done` whether its effect takes place (a late call's does).
  struct Arrival {
    std::optional<AccessibilityErrorKind> failure;
    bool done = true;
  };

  // The order of the checks decides which error is seen: an application already counted as frozen
  // comes first, then a spent budget, then the scripted fate, and last the node's delay.
  asio::awaitable<Arrival> arrive(const AccessibleElement& element, const std::string& call) {
    if (auto refused = reach(element)) co_return Arrival{refused, false};
    const FakeNode& node = owner_.node(element);
    const auto limit = budget_ ? budget_->bound(timeout_) : timeout_;
    // A spent budget sends nothing.
    if (limit <= std::chrono::milliseconds::zero()) co_return Arrival{AccessibilityErrorKind::timedOut, false};
    // Reached only by calls that passed the checks above, so a script that counts its calls does
    // not see the refused ones.
    auto fate = node.fate ? node.fate(call) : std::nullopt;
    if (fate == FakeCallFate::failed) co_return Arrival{AccessibilityErrorKind::failed, false};
    // A delay equal to the limit is still in time; 201 ms against 200 ms is late. A scripted fate
    // is kept whatever the delay.
    if (!fate && node.answerDelay > limit) fate = FakeCallFate::late;
    if (fate) {
      co_await sleep(limit);
      // Marks the whole application, so later calls to its other nodes are refused too.
      frozenApplications_.insert(element.application);
      if (budget_) budget_->noteUnanswered();
      co_return Arrival{AccessibilityErrorKind::timedOut, *fate == FakeCallFate::late};
    }
    co_await sleep(node.answerDelay);
    co_return Arrival{};
  }

  asio::awaitable<void> sleep(std::chrono::milliseconds duration) {
    // Without a clock no time passes, but `arrive` still compares the delay with the limit, so
    // timeouts can be tested without one.
    if (owner_.clock_ && duration > std::chrono::milliseconds::zero()) co_await owner_.clock_->sleepFor(duration);
  }

  // The error a call to `element` meets before it reaches the node, if any.
  std::optional<AccessibilityErrorKind> reach(const AccessibleElement& element) {
    if (frozenApplications_.contains(element.application)) return AccessibilityErrorKind::notResponding;
    // The first call to a frozen node gives `timedOut` and later ones `notResponding`. This path
    // does not sleep, so the clock stands still.
    if (owner_.node(element).frozen) {
      frozenApplications_.insert(element.application);
      if (budget_) budget_->noteUnanswered();
      return AccessibilityErrorKind::timedOut;
    }
    return std::nullopt;
  }

  FakeAccessibility& owner_;
  std::chrono::milliseconds timeout_;
  std::shared_ptr<CallBudget> budget_;
  std::set<std::string> frozenApplications_;
};

FakeAccessibility::FakeAccessibility()
    : trustObservers_(std::make_shared<std::map<int, std::function<void()>>>()) {}

FakeAccessibility::~FakeAccessibility() = default;

// Creates an empty node for an unknown element, so a lookup cannot fail. Map entries do not move
// on insertion, so a reference stays valid while other nodes are added.
FakeNode& FakeAccessibility::node(const AccessibleElement& element) { return nodes_[element]; }

bool FakeAccessibility::replaceText(FakeNode& node, TextRange range, const std::u16string& replacement) {
  auto value = node.attributes.find("AXValue");
  auto* text = value == node.attributes.end() ? nullptr : std::get_if<std::u16string>(&value->second);
  // Negative values are ruled out before the cast, which would turn them into huge sizes. In a
  // text of 5 units, location 3 with length 2 fits and with length 3 does not.
  if (!text || range.location < 0 || range.length < 0 || static_cast<std::size_t>(range.end()) > text->size())
    return false;
  text->replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length), replacement);
  auto selection = node.attributes.find("AXSelectedTextRange");
  auto* selected = selection == node.attributes.end() ? nullptr : std::get_if<TextRange>(&selection->second);
  // Both ends are moved and the length is taken from them. Replacing 0 to 5 by 2 units turns a
  // selection of 8 to 10 into 5 to 7, so location 5 and length 2. A missing selection is not
  // created.
  if (selected) {
    const auto inserted = static_cast<std::int64_t>(replacement.size());
    const auto start = moved(selected->location, range, inserted);
    *selected = {start, moved(selected->end(), range, inserted) - start};
  }
  return true;
}

void FakeAccessibility::setFocused(pid_t processID, std::optional<AccessibleElement> element) {
  focused_[processID] = std::move(element);
}

void FakeAccessibility::log(std::string_view verb, std::string_view name, const AccessibleElement& element) {
  calls_.push_back(fmt::format("{} {} {}", verb, name, describe(element)));
}

void FakeAccessibility::setTrusted(bool trusted) {
  trusted_ = trusted;
  // Iterates over a copy, since an observer may subscribe or unsubscribe while it runs and so
  // change the map.
  auto observers = *trustObservers_;
  for (auto& [id, observer] : observers) observer();
}

std::unique_ptr<AccessibilitySession> FakeAccessibility::session(std::chrono::milliseconds timeout,
                                                                  std::shared_ptr<CallBudget> budget) {
  lastTimeout_ = timeout;
  return std::make_unique<Session>(*this, timeout, std::move(budget));
}

asio::awaitable<bool> FakeAccessibility::isProcessTrusted() {
  const bool answer = busAnswers_ && trusted_;
  if (clock_ && !trustReadDurations_.empty()) {
    const auto duration = trustReadDurations_.front();
    // Taken off the queue before sleeping, so a second read that overlaps this one gets the next
    // duration.
    trustReadDurations_.pop_front();
    co_await clock_->sleepFor(duration);
  }
  co_return answer;
}

asio::awaitable<bool> FakeAccessibility::requestTrust() {
  // Counts requests the bus leaves unanswered too.
  ++trustRequests_;
  if (!busAnswers_) co_return false;
  setTrusted(true);
  co_return true;
}

Subscription FakeAccessibility::observeTrust(std::function<void()> onChange) {
  const int id = nextObserver_++;
  trustObservers_->emplace(id, std::move(onChange));
  // Weak, so that a subscription may outlive the fake; ending it then does nothing.
  std::weak_ptr observers = trustObservers_;
  return Subscription([observers, id] {
    if (auto list = observers.lock()) list->erase(id);
  });
}

}  // namespace quellmar::platform
