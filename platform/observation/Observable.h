#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/observation/Subscription.h"

namespace quellmar::platform {

// A value of a long-lived state object that tells its observers of every
// change. An assignment of a value equal to the current one is no change and
// tells nobody. Single-threaded: the owner's thread reads, assigns and
// observes. Observers may assign, subscribe and cancel while being told; an
// observer cancelled meanwhile is not called any more.
//
//   Observable<int> count{0};
//   Subscription watch = count.observe([](const int& now) { ... });
//   count.set(1);                                 // tells the observer
//   count.update([](int& value) { value += 0; }); // equal result: tells nobody
template <std::equality_comparable T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  explicit Observable(T initial = T{}) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }

  // Stores `value` and tells the observers, unless it equals the current
  // value. Returns whether it was a change.
  bool set(T value) {
    if (value == value_) return false;
    value_ = std::move(value);
    notify();
    return true;
  }

  // Applies `mutation` to a copy of the value and stores the result as one
  // assignment (so one notification at most).
  template <std::invocable<T&> Mutation>
  bool update(Mutation&& mutation) {
    T next = value_;
    std::forward<Mutation>(mutation)(next);
    return set(std::move(next));
  }

  // Applies `mutation` to the value in place, without the copy update()
  // compares against; the mutation returns whether it changed the value, and
  // only then are the observers told. For large values whose changes are
  // known, such as an insertion.
  template <std::invocable<T&> Mutation>
    requires std::same_as<std::invoke_result_t<Mutation, T&>, bool>
  bool modify(Mutation&& mutation) {
    if (!std::forward<Mutation>(mutation)(value_)) return false;
    notify();
    return true;
  }

  // Registers `observer` until the returned subscription ends. Observers are
  // told in the order they subscribed and are passed the current value.
  Subscription observe(Observer observer) const {
    auto registration = std::make_shared<Registration>(Registration{std::move(observer), true});
    observers_->push_back(registration);
    std::weak_ptr<std::vector<std::shared_ptr<Registration>>> list = observers_;
    std::weak_ptr<Registration> weakRegistration = registration;
    return Subscription([list, weakRegistration] {
      const auto registration = weakRegistration.lock();
      if (!registration) return;
      registration->active = false;
      if (const auto observers = list.lock()) std::erase(*observers, registration);
    });
  }

 private:
  // Kept alive by a notification's snapshot even after it is cancelled, so
  // an observer may cancel itself while it runs.
  struct Registration {
    Observer observer;
    bool active;
  };

  void notify() {
    // A snapshot, so that observers may subscribe or cancel while being told.
    const auto snapshot = *observers_;
    for (const auto& registration : snapshot)
      if (registration->active) registration->observer(value_);
  }

  T value_;
  std::shared_ptr<std::vector<std::shared_ptr<Registration>>> observers_ =
      std::make_shared<std::vector<std::shared_ptr<Registration>>>();
};

}  // namespace quellmar::platform
