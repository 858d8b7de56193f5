// The main thread's cost of recording a correction into a full history of
// long fields.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "history/CorrectionHistory.h"

namespace {

using quellmar::CorrectionHistory;

void recordIntoFullHistory(benchmark::State& state) {
  const std::size_t units = static_cast<std::size_t>(state.range(0));
  CorrectionHistory history;
  history.setRetention(quellmar::HistoryRetention::untilQuit);
  const auto entry = [&] {
    return CorrectionHistory::Entry{.date = std::chrono::system_clock::now(),
                                    .before = std::u16string(units, u'a'),
                                    .after = std::u16string(units, u'b'),
                                    .editCount = 1};
  };
  // Filled to capacity before the timing starts, so that even the first timed record meets a full
  // history.
  for (std::size_t i = 0; i < CorrectionHistory::capacity; ++i) history.record(entry());
  for (auto _ : state) {
    // Building the entry allocates and fills two long strings, which would otherwise count towards
    // the cost of recording it.
    state.PauseTiming();
    CorrectionHistory::Entry next = entry();
    state.ResumeTiming();
    history.record(std::move(next));
  }
  state.SetLabel("50 entries of two " + std::to_string(units) + "-unit texts");
}
// The argument is the length of each text: 200,000 UTF-16 units are 400,000 bytes, so an entry
// carries 800,000 bytes of text.
BENCHMARK(recordIntoFullHistory)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
