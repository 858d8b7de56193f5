// The on-device corrector on threads of its own: its 6 s cap holds for a
// model that holds a thread and never suspends, and a caller's loop stays
// free while a chunk is corrected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "pipeline/CorrectionNotePrinting.h"
#include "InstalledDictionaries.h"
#include "pipeline/TextEditPrinting.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "platform/concurrency/Drive.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/concurrency/fake/IoContextLoop.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/systemmodel/OnDeviceModel.h"
#include "platform/text/Utf.h"
#include "support/TestCaseName.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::Clock;
using testing::ElementsAre;
using testing::IsEmpty;
using Availability = platform::SystemLanguageModel::Availability;

// Where a model does its work.
enum class Holds {
  poolThread,  // on a thread of the blocking pool, as the embedded model does
  callerThread,  // on the thread that called it, never suspending
};

// A model that holds a thread until the test lets it go, deaf to
// cancellation: the worst a model can do.
class HoldingModel final : public platform::OnDeviceModel {
 public:
  HoldingModel(platform::BlockingPool& blocking, std::u16string answer, Holds holds = Holds::poolThread)
      : blocking_(blocking), answer_(std::move(answer)), holds_(holds) {}
  ~HoldingModel() override { release(); }

  Availability availability() const override { return Availability::available(); }

  asio::awaitable<std::string> generate(platform::GenerationRequest) override {
    {
      std::scoped_lock lock(mutex_);
      ++calls_;
    }
    auto hold = [this](std::stop_token) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [&] { return isReleased_; });
      return nlohmann::json{{"text", text::toUtf8(answer_)}}.dump();
    };
    if (holds_ == Holds::callerThread) co_return hold({});
    co_return co_await blocking_.run(std::move(hold));
  }

  void release() {
    std::scoped_lock lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
  }

  int calls() const {
    std::scoped_lock lock(mutex_);
    return calls_;
  }

 private:
  platform::BlockingPool& blocking_;
  std::u16string answer_;
  Holds holds_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
  int calls_ = 0;
};

struct ReleaseOnExit {
  HoldingModel& model;
  ~ReleaseOnExit() { model.release(); }
};

// Waits, a millisecond at a time and at most 10 s, until `done` holds.
bool eventually(const std::function<bool()>& done) {
  for (auto waited = 0ms; waited < 10s; waited += 1ms) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

struct Threads {
  const char* name;
  std::size_t count;
  Holds holds;
};

class CappedOnThreads : public testing::TestWithParam<Threads> {};

TEST_P(CappedOnThreads, AModelThatHoldsItsThreadIsCutOffByTheCapAndRetriedOnce) {
  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  // Made before the pool, so that the pool's threads have let go of it when it ends.
  asio::io_context io;
  platform::WorkPool pool(GetParam().count, GetParam().count);
  auto model = std::make_shared<HoldingModel>(pool.blocking(), u"See you tomorrow.", GetParam().holds);
  auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                     LanguageDetector{.enabled = {CorrectionLanguage::english}}, true);
  // However the test ends, the model lets go, so that the pool's threads can end.
  const ReleaseOnExit release{*model};
  const Clock::Instant started = clock.now();
  auto run = platform::spawn(pool.executor(), corrector->correct(u"See you tomorow.", {}));

  for (int call = 1; call <= 2; ++call) {
    ASSERT_TRUE(eventually([&] { return model->calls() == call && clock.sleeperCount() == 1; }))
        << "call " << call << " is under way with its cap armed";
    clock.advance(FoundationModelsCorrector::callCap);
  }
  ASSERT_TRUE(eventually([&] { return run.isFinished(); })) << "the run ends at the second cap";

  EXPECT_THAT(platform::testing::valueOf(io, run), IsEmpty());
  EXPECT_EQ(clock.now() - started, 2 * FoundationModelsCorrector::callCap);
  auto outcome = platform::spawn(io.get_executor(), corrector->outcome());
  EXPECT_THAT(platform::testing::valueOf(io, outcome).notes,
              ElementsAre(CorrectionNote{.before = u"See you tomorow.", .refusal = CorrectionRefusal::Kind::modelDeclined}));
  EXPECT_THAT(log.messages(), ElementsAre("Retrying a declined chunk unquoted", "Found 0 edits"));
  clock.advance(1min);
}

INSTANTIATE_TEST_SUITE_P(Pools, CappedOnThreads,
                         // A model that holds the caller's thread leaves the cap's timer
                         // only the pool's other threads.
                         testing::Values(Threads{"one thread", 1, Holds::poolThread},
                                         Threads{"four threads", 4, Holds::poolThread},
                                         Threads{"four threads, model on the caller's", 4, Holds::callerThread}),
                         caseName<testing::TestParamInfo<Threads>>);

TEST(CorrectorOnItsPool, LeavesTheCallersLoopFreeWhileAChunkIsCorrected) {
  test::InstalledDictionaries dictionaries;
  platform::TestClock clock;
  asio::io_context io;
  platform::IoContextLoop loop(io);
  const asio::any_io_executor main = platform::EventLoopExecutor(loop);
  platform::WorkPool pool(1, 1);
  auto model = std::make_shared<HoldingModel>(pool.blocking(), u"See you tomorrow.");
  // Should the loop be blocked after all, the model is let go in the end.
  std::jthread rescue([&](std::stop_token stop) {
    for (auto waited = 0ms; waited < 10s && !stop.stop_requested(); waited += 10ms) std::this_thread::sleep_for(10ms);
    model->release();
  });
  auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                     LanguageDetector{.enabled = {CorrectionLanguage::english}}, true);
  const std::u16string text = u"See you tomorow.";
  auto run = platform::spawn(main, corrector->correct(text, {}));

  // A timer on the caller's loop ticks every 5 ms; one tick must come while
  // the model holds its chunk, and that tick lets the model go.
  bool tickedWhileCorrecting = false;
  asio::steady_timer tick(io);
  std::function<void()> arm = [&] {
    tick.expires_after(5ms);
    tick.async_wait([&](std::error_code) {
      if (model->calls() == 0) return arm();
      tickedWhileCorrecting = !run.isFinished();
      model->release();
    });
  };
  arm();
  const auto edits = platform::testing::valueOf(io, run);

  EXPECT_TRUE(tickedWhileCorrecting);
  EXPECT_EQ(TextEdit::apply(edits, text), u"See you tomorrow.");
  rescue.request_stop();
  clock.advance(1min);
}

}  // namespace
}  // namespace quellmar
