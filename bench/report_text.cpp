// The main thread's cost of a problem report's title and body for a long field.
#include <benchmark/benchmark.h>

#include <string>

#include "history/CorrectionReport.h"
#include "history/ReportText.h"

namespace {

// About a million UTF-16 units of prose with accents and emoji (which take
// the slow way through the character breaks), on one line or in many.
std::u16string longField(bool lineBreaks) {
  std::u16string text;
  while (text.size() < 1'000'000) {
    text += u"Thanks for the notes from yesterday, I think teh plan works. Grüße aus Köln \U0001F44D ";
    if (lineBreaks) text += u'\n';
  }
  return text;
}

void firstLineOfLongField(benchmark::State& state) {
  const std::u16string text = longField(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(quellmar::firstLine(text, 60));
  state.SetLabel(std::to_string(text.size()) + " units, " + (state.range(0) ? "many lines" : "one line"));
}
BENCHMARK(firstLineOfLongField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void reportOfLongField(benchmark::State& state) {
  const quellmar::CorrectionReport report{.before = longField(false), .after = longField(true), .backend = "model"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(report.title());
    benchmark::DoNotOptimize(report.body());
  }
}
BENCHMARK(reportOfLongField)->Unit(benchmark::kMillisecond);

}  // namespace
