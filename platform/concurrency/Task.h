#pragma once

#include "platform/concurrency/Resumption.h"

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// Coroutines here are asio awaitables. Start them with spawn or a
// SerialExecutor, never with asio::co_spawn directly: only these keep
// cancellation cooperative (asio would throw at the next co_await).
// Two rules for every coroutine, against g++ 12 faults: name a lambda or an
// aggregate before the co_await that takes it (one made inside the co_await
// expression is destroyed twice), and never co_await inside the condition of
// an if, while or for (the coroutine crashes); bind the result first:
//   const bool cancelled = co_await isCancelled();
//   if (cancelled) ...

namespace quellmar::platform {

using Strand = asio::strand<asio::any_io_executor>;

// What awaiting a task's value does when the awaiting task is cancelled.
enum class OnCallerCancel {
  leaveTaskRunning,  // the task is not the caller's child and carries on
  cancelTask,        // the cancellation is passed on to the task
};

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
class TaskState {
 public:
  using Outcome = std::variant<Stored<T>, std::exception_ptr>;

  explicit TaskState(Strand strand) : strand_(std::move(strand)) {}

  asio::cancellation_slot slot() { return signal_.slot(); }

  void requestCancel(const std::shared_ptr<TaskState>& self) {
    if (cancelRequested_.exchange(true)) return;
    std::optional<Strand> strand;
    {
      std::scoped_lock lock(mutex_);
      strand = strand_;
    }
    // The signal belongs to the task's coroutine, so it is raised on its
    // strand; once the coroutine has ended there is nothing to stop.
    if (strand) asio::post(*strand, [self] { self->raise(); });
  }

  // Called as the task starts, so that a cancellation requested before that
  // is seen by its first check.
  void raiseIfRequested() {
    if (cancelRequested_) raise();
  }

  void finish(Outcome outcome) {
    std::vector<std::move_only_function<void(Outcome)>> waiters;
    {
      std::scoped_lock lock(mutex_);
      outcome_ = outcome;
      waiters.swap(waiters_);
    }
    for (auto& waiter : waiters) waiter(outcome);
  }

  bool isFinished() const {
    std::scoped_lock lock(mutex_);
    return outcome_.has_value();
  }

  // The task's coroutine has ended. The strand goes with it, since a handle
  // may outlive the strand's execution context, whose service a strand's
  // end would touch. A coroutine destroyed before it finished (its executor
  // shut down) also lets its waiters go: they hold this state through their
  // handles, and they and the state would keep each other alive.
  void coroutineEnded() {
    std::vector<std::move_only_function<void(Outcome)>> waiters;
    std::optional<Strand> strand;
    {
      std::scoped_lock lock(mutex_);
      if (!outcome_) waiters.swap(waiters_);
      strand.swap(strand_);
    }
    // They end here, outside the lock.
  }

  void whenFinished(std::move_only_function<void(Outcome)> waiter) {
    std::unique_lock lock(mutex_);
    if (!outcome_) {
      waiters_.push_back(std::move(waiter));
      return;
    }
    auto outcome = *outcome_;
    lock.unlock();
    waiter(std::move(outcome));
  }

 private:
  void raise() { signal_.emit(asio::cancellation_type::terminal); }

  std::optional<Strand> strand_;  // while the coroutine runs
  std::atomic<bool> cancelRequested_ = false;
  asio::cancellation_signal signal_;
  mutable std::mutex mutex_;
  std::optional<Outcome> outcome_;
  std::vector<std::move_only_function<void(Outcome)>> waiters_;
};

// Tells the state when the task's coroutine ends, finished or destroyed.
template <class T>
struct CoroutineEnd {
  TaskState<T>& state;
  ~CoroutineEnd() { state.coroutineEnded(); }
};

template <class T>
asio::awaitable<void> runTask(std::shared_ptr<TaskState<T>> state, asio::awaitable<T> body) {
  const CoroutineEnd<T> guard{*state};
  // Cancellation is cooperative: only explicit checks and sleeps react to it.
  co_await asio::this_coro::throw_if_cancelled(false);
  state->raiseIfRequested();
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(body);
      state->finish(std::monostate{});
    } else {
      state->finish(co_await std::move(body));
    }
  } catch (...) {
    state->finish(std::current_exception());
  }
}

template <class T>
asio::awaitable<T> awaitOutcome(std::shared_ptr<TaskState<T>> state, OnCallerCancel onCallerCancel) {
  using Outcome = typename TaskState<T>::Outcome;
  // The initiation captures by reference only: g++ 12 destroys a coroutine's
  // by-value closure argument twice, which would release `state` once too often.
  auto outcome = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Outcome)>(
      [&state, onCallerCancel](auto handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        if (onCallerCancel == OnCallerCancel::cancelTask && slot.is_connected()) {
          slot.assign([state](asio::cancellation_type) { state->requestCancel(state); });
        }
        state->whenFinished(resumption<Outcome>(std::move(handler)));
      },
      asio::use_awaitable);
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  if constexpr (!std::is_void_v<T>) co_return std::get<0>(std::move(outcome));
}

}  // namespace detail

// An unstructured task: a coroutine that runs on its own, with a handle to
// cancel it and to await what it returns or throws. Copies of a handle refer
// to the same task; dropping every handle neither cancels nor stops it.
// T is copied to every awaiter, so it must be copyable.
template <class T>
class Task {
 public:
  // Asks the task to stop; it notices at its next cancellation check or sleep.
  // Callable from any thread, any number of times.
  void cancel() const { state_->requestCancel(state_); }

  bool isFinished() const { return state_->isFinished(); }

  // Waits for the task to end, then returns its value or rethrows its error.
  // The caller resumes on its own executor.
  asio::awaitable<T> value(OnCallerCancel onCallerCancel = OnCallerCancel::leaveTaskRunning) const {
    return detail::awaitOutcome(state_, onCallerCancel);
  }

  bool operator==(const Task&) const = default;

 private:
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TaskState<T>> state_;

  template <class U>
  friend Task<U> spawn(Strand strand, asio::awaitable<U> body);
};

// Starts `body` as a task on `strand`, which may be shared with other work
// (a serial executor runs its calls this way).
template <class T>
Task<T> spawn(Strand strand, asio::awaitable<T> body) {
  auto state = std::make_shared<detail::TaskState<T>>(strand);
  asio::co_spawn(std::move(strand), detail::runTask(state, std::move(body)),
                 asio::bind_cancellation_slot(state->slot(), asio::detached));
  return Task<T>(std::move(state));
}

// Starts `body` as a task on `executor`, serialised with nothing but itself.
template <class T>
Task<T> spawn(const asio::any_io_executor& executor, asio::awaitable<T> body) {
  return spawn(asio::make_strand(executor), std::move(body));
}

}  // namespace quellmar::platform
