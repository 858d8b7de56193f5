/*
 * Runs LocalModelCorrector against a fake hub, a gated fake loader and a clock moved by hand, so
 * the timing of progress polls is the test's to decide. Coroutines share one io_context, which
 * moves only while runReady or runUntilFinished drives it, whereas loads block on other threads at
 * the gate. A test waits for a load to arrive there, acts on the corrector, then admits the load,
 * which fixes an order of events that would otherwise be a race. Results are judged by container
 * pointers, progress reports, log messages and the requests the hub received.
 */
#include "pipeline/LocalModelCorrector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <algorithm>
#include <condition_variable>

#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/Drive.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/hub/FakeHub.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/log/fake/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::FakeHub;
using platform::LogLevel;
using platform::testing::runReady;
using platform::testing::runUntilFinished;
using ::testing::ElementsAre;
using ::testing::Optional;

// The fake runtime behind a gate: each load waits at its start until the
// test lets it through, in the order the loads came. It may also ignore a
// request to stop, as a runtime does that notices it too late.
class GatedLoader final : public platform::ModelLoader {
 public:
  explicit GatedLoader(platform::FakeModelLoader::Responder responder) : inner_(std::move(responder)) {}

  std::shared_ptr<const platform::ModelContainer> load(platform::Downloader& downloader,
                                                       const platform::TokenizerLoader& tokenizers,
                                                       const platform::ModelConfiguration& configuration,
                                                       bool useLatest, const platform::ProgressHandler& progress,
                                                       std::stop_token stop) override {
    // Read under the lock but used after it: the inner load runs unlocked, so other loads can
    // still take tickets and the test can still move the gate.
    bool deaf;
    {
      std::unique_lock lock(mutex_);
      // Tickets count from 0 and are not reset within a test. After admit(1), ticket 0 passes
      // because 0 < 1, while ticket 1 waits for admit(2).
      const int ticket = started_++;
      changed_.notify_all();
      changed_.wait(lock, [&] { return ticket < admitted_; });
      // Read after the wait, so ignoreStop() also reaches a load that already stands at the gate.
      deaf = ignoreStop_;
    }
    // A default-constructed stop_token has no stop state and never reports a request, so a deaf
    // load runs on after it was cancelled.
    return inner_.load(downloader, tokenizers, configuration, useLatest, progress, deaf ? std::stop_token() : stop);
  }

  void holdLoads() { setAdmitted(0); }
  // Lets the first `count` loads of the test through.
  void admit(int count) { setAdmitted(count); }
  void ignoreStop() {
    std::scoped_lock lock(mutex_);
    ignoreStop_ = true;
  }
  // Blocks the calling thread without driving io, so the load must already be on its way to
  // another thread; the runReady in start() sees to that.
  void waitUntilStarted(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }
  int started() const {
    std::scoped_lock lock(mutex_);
    return started_;
  }
  std::size_t completedLoads() const { return inner_.loads().size(); }

 private:
  // Sets a total, not an increment. Loads and waitUntilStarted sleep on the same condition
  // variable with different predicates, so all of them are woken to check their own.
  void setAdmitted(int count) {
    std::scoped_lock lock(mutex_);
    admitted_ = count;
    changed_.notify_all();
  }

  platform::FakeModelLoader inner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  // High enough to leave the gate open by default; holdLoads() has to come before the load it
  // should catch.
  int admitted_ = 1 << 20;
  bool ignoreStop_ = false;
};

std::string weights(std::size_t size) {
  std::string content(size, '\0');
  // The pattern repeats every 251 bytes, since 31 and 251 share no factor: 0, 31, 62 and so on,
  // with i = 9 giving 279 % 251 = 28.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 31 % 251);
  return content;
}

// Members are destroyed in reverse order, so the corrector goes before the loader, clock and hub
// it works with, and the environment is restored before the cache folder it names is removed.
class LocalModelCorrectorTest : public ::testing::Test {
 protected:
  // The weights file is left to each test, which picks its size and how the hub serves it.
  LocalModelCorrectorTest() {
    hub.addFile("config.json", {R"({"model_type": "tiny"})"});
    hub.addFile("tokenizer.json", {"{}"});
  }

  ~LocalModelCorrectorTest() override {
    // Loads still running (a stalled download) end before the hub does.
    if (corrector) {
      auto unload = platform::spawn(io.get_executor(), corrector->unloadAll());
      runUntilFinished(io, unload);
    }
  }

  // Reports must name the requested model, gemma4_e2b, even where the corrector itself was made
  // for qwen35_2b. The callback captures the fixture, so it must not run after the fixture is
  // gone.
  std::shared_ptr<LocalModelCorrector> make(LocalModel model) {
    return LocalModelCorrector::create({io.get_executor(), clock, blocking, loader, tokenizers}, model,
                                       [this](LocalModel reported, std::optional<double> fraction) {
                                         EXPECT_EQ(reported, LocalModel::gemma4_e2b);
                                         reports.push_back(fraction);
                                       });
  }

  // Drives the operation as far as it gets without waiting. When this returns, a first caller has
  // registered its load, so a caller started next meets it.
  template <class T>
  platform::Task<T> start(asio::awaitable<T> operation) {
    auto task = platform::spawn(io.get_executor(), std::move(operation));
    runReady(io);
    return task;
  }

  // What a task gave once it has ended; rethrows its error.
  template <class T>
  T finish(const platform::Task<T>& task) {
    runUntilFinished(io, task);
    std::optional<platform::detail::Stored<T>> value;
    std::exception_ptr error;
    // Everything the coroutine needs comes in as parameters, not captures: the frame keeps its own
    // copy of the task, while value and error refer to locals of finish() and are filled before
    // runReady returns.
    auto read = [](platform::Task<T> from, auto& into, std::exception_ptr& failed) -> asio::awaitable<void> {
      try {
        if constexpr (std::is_void_v<T>) {
          co_await from.value();
          into.emplace();
        } else {
          into = co_await from.value();
        }
      } catch (...) {
        failed = std::current_exception();
      }
    };
    platform::spawn(io.get_executor(), read(task, value, error));
    runReady(io);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
  }

  std::vector<std::string> messages() const { return logs.messages(); }

  std::size_t count(const std::string& message) const {
    const auto all = messages();
    return std::count(all.begin(), all.end(), message);
  }

  // Each download asks for the model's listing, so this tells one shared download from two.
  std::size_t listings() const {
    const auto requests = hub.requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const FakeHub::Request& r) { return r.path.starts_with("/api/models/"); });
  }

  TemporaryFolder cache;
  FakeHub hub;
  // Needs the hub to exist already, so it has to be declared after it.
  ScopedEnvironment endpoint{"HF_ENDPOINT", hub.endpoint()};
  ScopedEnvironment cacheRoot{"HF_HUB_CACHE", cache.path().string()};
  ScopedEnvironment noToken{"HF_TOKEN", std::nullopt};
  asio::io_context io;
  platform::TestClock clock;
  GatedLoader loader{[](const auto&, const auto&) { return std::string("fixed"); }};
  platform::FakeTokenizerLoader tokenizers;
  // One test keeps two loads at the gate at once, each blocking a thread; with room for only one,
  // waitUntilStarted(2) would not return.
  platform::BlockingPool blocking{4};
  platform::LogCapture logs;
  std::vector<std::optional<double>> reports;
  std::shared_ptr<LocalModelCorrector> corrector;
};

TEST_F(LocalModelCorrectorTest, CallersOfOneLoadShareOneDownloadAndTheLoadedModelStays) {
  hub.addFile("model.safetensors", {weights(64 * 1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  loader.holdLoads();

  auto first = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(1);
  auto second = start(corrector->container(LocalModel::gemma4_e2b));
  // Admits ticket 0 alone, so the single load serves both callers.
  loader.admit(1);
  runUntilFinished(io, first);
  runUntilFinished(io, second);

  const auto container = finish(first);
  ASSERT_TRUE(container);
  EXPECT_EQ(finish(second), container);
  EXPECT_EQ(loader.started(), 1);
  EXPECT_EQ(listings(), 1u);
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Loaded Gemma 4 E2B"));
  // 0 when the download starts, none when the load ends; the clock never
  // reached the poller's next look.
  EXPECT_THAT(reports, ElementsAre(Optional(0.0), std::nullopt));
  EXPECT_TRUE(isDownloaded(LocalModel::gemma4_e2b));

  // Loaded: no second load.
  auto again = start(corrector->container(LocalModel::gemma4_e2b));
  EXPECT_EQ(finish(again), container);
  EXPECT_EQ(loader.started(), 1);

  // Unloaded but on disk: a new load, with nothing downloaded or reported.
  finish(start(corrector->unloadAll()));
  // The first load used ticket 0 and the reload takes ticket 1, so the total must rise to 2.
  loader.admit(2);
  auto reload = start(corrector->container(LocalModel::gemma4_e2b));
  runUntilFinished(io, reload);
  // The pointers can be compared because the test still holds the old container, so its address
  // cannot be reused.
  EXPECT_NE(finish(reload), container);
  EXPECT_EQ(loader.completedLoads(), 2u);
  EXPECT_EQ(count("Loading Gemma 4 E2B"), 2u);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LocalModelCorrectorTest, CancellingADownloadStopsItAndEndsTheReportsWithNone) {
  const auto large = weights(2'000'000);
  hub.addFile("model.safetensors", {large, true, FakeHub::Serving::stallAfterStart});
  corrector = make(LocalModel::qwen35_2b);

  auto preload = start(corrector->preload(LocalModel::gemma4_e2b));
  hub.waitUntilStalled();
  ASSERT_EQ(clock.sleeperCount(), 1u) << "the poller waits for its next look";
  // The poller looks every 0.4 s and passes the download's fraction on.
  const auto before = reports.size();
  // Stopping at 399 ms and then adding 1 ms pins the interval from both sides: no report before
  // 400 ms, exactly one at it.
  clock.advance(399ms);
  runReady(io);
  EXPECT_EQ(reports.size(), before);
  clock.advance(1ms);
  runReady(io);
  ASSERT_EQ(reports.size(), before + 1);
  EXPECT_THAT(reports.back(), Optional(::testing::Lt(1.0)));

  finish(start(corrector->cancelLoading()));
  // Only waits for the end; how preload ended is not read.
  runUntilFinished(io, preload);

  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), 0.0);
  EXPECT_EQ(reports.back(), std::nullopt);
  EXPECT_EQ(std::count(reports.begin(), reports.end(), std::nullopt), 1);
  // The line names the corrector's own model, whatever was loading.
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Cancelled loading Qwen3.5 2B"));
  EXPECT_FALSE(isDownloaded(LocalModel::gemma4_e2b));
  EXPECT_EQ(loader.completedLoads(), 0u);
}

TEST_F(LocalModelCorrectorTest, ALoadThatEndsAfterCancellingIsDiscardedButJoinedCallersGetIt) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::qwen35_2b);
  loader.holdLoads();
  loader.ignoreStop();

  auto starter = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(1);
  auto joiner = start(corrector->container(LocalModel::gemma4_e2b));
  // Returns while the load still waits at the gate, so cancelling does not wait for the load to
  // end.
  finish(start(corrector->cancelLoading()));
  // Nothing is loading any more, so the next caller starts a load of its own.
  auto newer = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(2);

  // Ticket 0, the cancelled load, now finishes while ticket 1 is still held. Its end must not
  // clear the place the newer load has taken.
  loader.admit(1);
  runUntilFinished(io, starter);
  runUntilFinished(io, joiner);
  const auto joined = finish(joiner);
  ASSERT_TRUE(joined);
  EXPECT_THROW(finish(starter), platform::Cancelled);

  // The newer load keeps its place: a later caller joins it.
  auto later = start(corrector->container(LocalModel::gemma4_e2b));
  EXPECT_EQ(loader.started(), 2);
  loader.admit(2);
  runUntilFinished(io, newer);
  runUntilFinished(io, later);
  const auto kept = finish(newer);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept, joined);
  EXPECT_EQ(finish(later), kept);
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Cancelled loading Qwen3.5 2B", "Loading Gemma 4 E2B",
                                      "Discarded Gemma 4 E2B, no longer wanted", "Loaded Gemma 4 E2B"));
}

TEST_F(LocalModelCorrectorTest, AFailedLoadIsLoggedAndTheNextRequestTriesAgain) {
  hub.answerListing(200, "not a listing");
  corrector = make(LocalModel::gemma4_e2b);

  // finish() would rethrow, so this also shows that preload keeps the failure to itself and leaves
  // only the log line.
  for (int attempt = 0; attempt < 2; ++attempt) finish(start(corrector->preload(LocalModel::gemma4_e2b)));

  const auto records = logs.records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Loading Gemma 4 E2B");
  EXPECT_EQ(records[1].level, LogLevel::error);
  EXPECT_THAT(records[1].message, ::testing::StartsWith("Could not load Gemma 4 E2B: invalidListing"));
  EXPECT_EQ(records[2].message, "Loading Gemma 4 E2B");
  EXPECT_EQ(records[3].message, records[1].message);
  // A failed attempt closes its reports with none as well, so each of the two attempts adds one
  // pair.
  EXPECT_THAT(reports, ElementsAre(Optional(0.0), std::nullopt, Optional(0.0), std::nullopt));
}

}  // namespace
}  // namespace quellmar
