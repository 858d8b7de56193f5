#pragma once

#include "platform/concurrency/Clock.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quellmar::platform {

// A clock that only moves when the test advances it. Sleepers wake, in the
// order of their deadlines, when an advance reaches them; their coroutines
// then resume on their own executors once the test runs those.
class TestClock final : public Clock {
 public:
  TestClock() = default;
  ~TestClock() override;

  Instant now() const override;
  void advance(Duration by);
  std::size_t sleeperCount() const;

 protected:
  asio::awaitable<void> waitUntil(Instant deadline) override;

 private:
  struct Sleeper {
    Instant deadline;
    std::uint64_t id;
    std::move_only_function<void(bool interrupted)> wake;
  };

  void add(Instant deadline, std::uint64_t id, std::move_only_function<void(bool)> wake);
  void interrupt(std::uint64_t id);

  mutable std::mutex mutex_;
  Instant now_{};
  std::uint64_t nextId_ = 0;
  std::vector<Sleeper> sleepers_;
};

}  // namespace quellmar::platform
