// Linked into the programs that run under LeakSanitizer only.
//
// GCC 12's LeakSanitizer looks up the calling thread's entry in its thread
// table without a lock (on every allocation), while a thread being started
// may grow, and so move, that table: the lookup then reads unmapped memory
// and the program dies in the middle of a test. The table grows only when
// no ended thread's entry is free for reuse, so growing it once here,
// before any test runs, leaves it in place for the rest of the run.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int threadTableEntries = 4096;

class LeakCheckThreadTable final : public ::testing::Environment {
 public:
  void SetUp() override {
    std::latch allStarted(threadTableEntries);
    std::vector<std::jthread> threads;
    threads.reserve(threadTableEntries);
    for (int i = 0; i < threadTableEntries; ++i) threads.emplace_back([&] { allStarted.arrive_and_wait(); });
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new LeakCheckThreadTable);

}  // namespace
