/*
 * Checks how a process ends while work still runs on a blocking pool. The two timed cases fork,
 * let the child end itself, and judge the exit status and the time the parent measured. The last
 * case needs no child: it asks a pool to stop and only then hands it work.
 */
#include "app/ProcessEnd.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/concurrency/Drive.h"
#include "platform/concurrency/Task.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// In a child process (the end of a process is what is tested): a download
// on a blocking pool that `heedsStop` or not, then the process's end.
struct Outcome {
  int status;
  Clock::duration took;
};

Outcome endDuringADownload(bool heedsStop) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    asio::io_context io;
    platform::BlockingPool blocking(2);
    std::atomic<bool> started = false;
    auto download = [&started, heedsStop](std::stop_token stop) {
      started = true;
      const auto until = Clock::now() + 10s;
      while (Clock::now() < until && !(heedsStop && stop.stop_requested())) std::this_thread::sleep_for(1ms);
    };
    auto task = platform::spawn(io.get_executor(), blocking.run(download));
    while (!started) io.poll();
    // _exit skips destructors and exit handlers, so the child never returns into the test runner
    // it was forked with.
    _exit(endProcess(3, blocking, 100ms));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1, which cannot be mistaken for the expected 3.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Clock::now() - start};
}

TEST(ProcessEnd, ADownloadThatIgnoresTheStopDoesNotHoldTheQuitUp) {
  const Outcome outcome = endDuringADownload(false);
  EXPECT_EQ(outcome.status, 3);
  // The download would run for 10 s, so ending within 1100 ms shows the quit did not wait it out.
  EXPECT_LT(outcome.took, 1100ms);
}

TEST(ProcessEnd, ADownloadThatStopsEndsTheProcessNormally) {
  const Outcome outcome = endDuringADownload(true);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_LT(outcome.took, 1100ms);
}

TEST(ProcessEnd, StopsWorkHandedInAfterwardsToo) {
  platform::BlockingPool blocking(1);
  blocking.requestStopAll();
  asio::io_context io;
  auto stopped = platform::spawn(io.get_executor(), blocking.run([](std::stop_token stop) { return stop.stop_requested(); }));
  EXPECT_TRUE(platform::testing::valueOf(io, stopped));
  EXPECT_EQ(blocking.unfinished(), 0u);
}

}  // namespace
}  // namespace quellmar
