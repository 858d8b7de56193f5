// A whole on-device correction of one 600-character paragraph with six
// typos, on the embedded model and the installed dictionaries: the wall
// time, and the part of it spent outside the model (chunking, detection,
// masking, the capped call, the diff and the guardrail).
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "pipeline/ChunkRanges.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/spell/linux/HunspellSpellChecker.h"

namespace {

using namespace quellmar;
using Steady = std::chrono::steady_clock;

const std::u16string paragraph =
    u"Thank you all for coming to the planning meeting yesterday. We agreed that the new release will ship at the "
    u"end of next month, after teh last round of testing is complete. Please send me your notes by Friday so that I "
    u"can put togther a short summary for the whole team. If anything is still unclear, let me know and we can set "
    u"up a short call tomorow. The design group will share the updated drafts on Monday, and the suport team will "
    u"prepare answers to the most common questions. I am very gratefull for all the hard work so far, and I look "
    u"forward to a smooth launch at the new adress.";

// The embedded model, with the time spent inside it added up.
class TimedModel final : public platform::OnDeviceModel {
 public:
  explicit TimedModel(platform::BlockingPool& blocking) : model_(blocking) {}

  platform::SystemLanguageModel::Availability availability() const override { return model_.availability(); }

  asio::awaitable<std::string> generate(platform::GenerationRequest request) override {
    const auto started = Steady::now();
    auto output = co_await model_.generate(std::move(request));
    inside += Steady::now() - started;
    co_return output;
  }

  Steady::duration inside{};

 private:
  EmbeddedOnDeviceModel model_;
};

void onDeviceCorrection(benchmark::State& state) {
  const auto learned = std::filesystem::temp_directory_path() / "quellmar-bench-learned-words";
  platform::HunspellSpellChecker checker(platform::systemDictionaryFolder, learned);
  platform::SharedSpellCheckerOverride shared(checker);
  // Each capped call leaves its timer asleep until the cap; no iteration
  // waits for it.
  platform::SystemClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  auto model = std::make_shared<TimedModel>(pool.blocking());
  auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                     LanguageDetector{.enabled = {CorrectionLanguage::english}}, true);
  const auto chunks = chunkRanges(paragraph).size();

  auto correctOnce = [&] {
    auto task = platform::spawn(io.get_executor(), corrector->correct(paragraph, {}));
    while (!task.isFinished()) {
      io.restart();
      if (io.run_one() == 0) throw std::runtime_error("the correction made no progress");
    }
    return task;
  };
  correctOnce();  // loads the dictionary
  model->inside = {};

  Steady::duration total{};
  for (auto _ : state) {
    const auto started = Steady::now();
    benchmark::DoNotOptimize(correctOnce());
    total += Steady::now() - started;
  }

  const double runs = static_cast<double>(state.iterations());
  const double totalMs = std::chrono::duration<double, std::milli>(total).count() / runs;
  const double modelMs = std::chrono::duration<double, std::milli>(model->inside).count() / runs;
  state.counters["chunks"] = static_cast<double>(chunks);
  state.counters["model_ms"] = modelMs;
  state.counters["outside_model_ms_per_chunk"] = (totalMs - modelMs) / static_cast<double>(chunks);
  state.counters["outside_model_share"] = (totalMs - modelMs) / totalMs;
  std::filesystem::remove(learned);
}
BENCHMARK(onDeviceCorrection)->Unit(benchmark::kMillisecond);

}  // namespace
