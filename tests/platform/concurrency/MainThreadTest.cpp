/*
 * Checks that a plain thread and a pool thread are told apart from the process's first thread, and
 * that the guards end the process with a message naming the source place.
 */
#include "platform/concurrency/MainThread.h"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <source_location>
#include <thread>

namespace quellmar::platform {
namespace {

TEST(MainThread, OnlyTheProcesssFirstThreadIsTheMainThread) {
  EXPECT_TRUE(onMainThread());
  // Starts true, so that work that never ran fails the check below.
  std::atomic<bool> onThread{true};
  std::thread([&] { onThread = onMainThread(); }).join();
  EXPECT_FALSE(onThread);
  std::atomic<bool> onPool{true};
  asio::thread_pool pool(1);
  asio::post(pool, [&] { onPool = onMainThread(); });
  // Waits for the posted function, so onPool has been written before it is read.
  pool.join();
  EXPECT_FALSE(onPool);
}

TEST(MainThreadDeathTest, UseOffTheMainThreadStopsTheProcessNamingThePlace) {
  EXPECT_DEATH(stopOffMainThread(std::source_location::current()),
               "MainThreadTest\\.cpp:[0-9]+: .*TestBody.* runs off the main thread");
}

TEST(MainThreadDeathTest, AnAssertOffTheMainThreadStopsTheProcessWhereAssertsAreCompiled) {
#ifdef NDEBUG
  GTEST_SKIP() << "built without asserts";
#endif
  EXPECT_DEATH(std::thread([] { assertMainThread(); }).join(),
               "MainThreadTest\\.cpp:[0-9]+: .* runs off the main thread");
}

}  // namespace
}  // namespace quellmar::platform
