// The application's main executor: work posted from another thread until it
// runs on the Qt thread, and how many posts per second the Qt loop takes.
#include "platform/concurrency/linux/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using quellmar::platform::QtEventLoop;
using Clock = std::chrono::steady_clock;

// Qt allows one application object per process, so both benchmarks share this one. It keeps
// references to argc and argv, which is why they are static too.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_PostFromAnotherThreadToQtThread(benchmark::State& state) {
  application();
  QtEventLoop loop;
  std::mutex mutex;
  std::condition_variable wake;
  bool requested = false;
  bool stop = false;
  std::atomic<bool> ran = false;
  Clock::time_point postedAt;
  std::vector<double> latencies_us;

  // Declared after everything it captures, so it is joined before the loop, the mutex and the
  // flags are destroyed.
  std::jthread poster([&] {
    for (;;) {
      std::unique_lock lock(mutex);
      // The predicate catches a request made before this thread started to wait, when the
      // notification alone would be lost.
      wake.wait(lock, [&] { return requested || stop; });
      if (stop) return;
      requested = false;
      lock.unlock();
      // Taken after the wake-up, so the latency leaves out the condition variable's delay. The Qt
      // thread asks again only once the posted work has run, so postedAt is not overwritten before
      // it is read.
      postedAt = Clock::now();
      loop.post([&] {
        latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - postedAt).count());
        ran = true;
      });
    }
  });

  for (auto _ : state) {
    ran = false;
    {
      std::scoped_lock lock(mutex);
      requested = true;
    }
    wake.notify_one();
    while (!ran) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  {
    // The poster waits on its own condition variable, which the jthread's stop request does not
    // signal. Without this flag the join at the end would hang.
    std::scoped_lock lock(mutex);
    stop = true;
  }
  wake.notify_one();
  std::ranges::sort(latencies_us);
  // With 5000 sorted samples the median is at index 2500 and the 95th percentile at 4750.
  state.counters["median_us"] = latencies_us[latencies_us.size() / 2];
  state.counters["p95_us"] = latencies_us[latencies_us.size() * 95 / 100];
}
BENCHMARK(BM_PostFromAnotherThreadToQtThread)->Iterations(5000);

void BM_MillionPostsFromAnotherThread(benchmark::State& state) {
  application();
  constexpr int posts = 1'000'000;
  for (auto _ : state) {
    QtEventLoop loop;
    int done = 0;
    std::jthread poster([&] {
      // The increments run on the Qt thread inside processEvents, the same thread that reads the
      // count, so a plain int is enough.
      for (int i = 0; i < posts; ++i) loop.post([&] { ++done; });
    });
    while (done < posts) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.SetItemsProcessed(state.iterations() * posts);
}
BENCHMARK(BM_MillionPostsFromAnotherThread)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
