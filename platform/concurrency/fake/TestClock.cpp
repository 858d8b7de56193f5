/*
 * Keeps a list of sleepers, each with a wake function that posts its coroutine's resumption. A
 * sleep enters through waitUntil and add, and leaves the list through advance or interrupt.
 * Whichever removes the entry under the mutex does the waking, after releasing it.
 */
#include "platform/concurrency/fake/TestClock.h"

#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/Resumption.h"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>

namespace quellmar::platform {

TestClock::~TestClock() = default;

Clock::Instant TestClock::now() const {
  std::scoped_lock lock(mutex_);
  return now_;
}

std::size_t TestClock::sleeperCount() const {
  std::scoped_lock lock(mutex_);
  return sleepers_.size();
}

void TestClock::advance(Duration by) {
  std::vector<Sleeper> due;
  {
    std::scoped_lock lock(mutex_);
    now_ += by;
    // With sleepers due at 5, 2 and 9 and the time moved to 5, this splits off 5 and 2; the sort
    // below wakes 2 first. Equal deadlines keep the order they were added in.
    auto firstLater = std::stable_partition(sleepers_.begin(), sleepers_.end(),
                                            [&](const Sleeper& s) { return s.deadline <= now_; });
    due.assign(std::make_move_iterator(sleepers_.begin()), std::make_move_iterator(firstLater));
    sleepers_.erase(sleepers_.begin(), firstLater);
  }
  std::stable_sort(due.begin(), due.end(), [](const Sleeper& a, const Sleeper& b) { return a.deadline < b.deadline; });
  for (auto& sleeper : due) sleeper.wake(false);
}

void TestClock::add(Instant deadline, std::uint64_t id, std::move_only_function<void(bool)> wake) {
  std::unique_lock lock(mutex_);
  // A deadline equal to the present time counts as reached, as in advance, so such a sleep never
  // enters the list.
  if (deadline <= now_) {
    lock.unlock();
    wake(false);
    return;
  }
  sleepers_.push_back({deadline, id, std::move(wake)});
}

void TestClock::interrupt(std::uint64_t id) {
  std::move_only_function<void(bool)> wake;
  {
    std::scoped_lock lock(mutex_);
    auto found = std::find_if(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& s) { return s.id == id; });
    // The sleeper was already taken by advance, so its sleep ends normally.
    if (found == sleepers_.end()) return;
    wake = std::move(found->wake);
    sleepers_.erase(found);
  }
  wake(true);
}

asio::awaitable<void> TestClock::waitUntil(Instant deadline) {
  const bool interrupted = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(
      [this, deadline](auto handler) {
        std::uint64_t id;
        {
          std::scoped_lock lock(mutex_);
          id = nextId_++;
        }
        // The slot is read before the handler is moved away below.
        auto slot = asio::get_associated_cancellation_slot(handler);
        if (slot.is_connected()) slot.assign([this, id](asio::cancellation_type) { interrupt(id); });
        add(deadline, id, detail::resumption<bool>(std::move(handler)));
      },
      asio::use_awaitable);
  if (interrupted) throw Cancelled{};
}

}  // namespace quellmar::platform
