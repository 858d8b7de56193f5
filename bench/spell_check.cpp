// knownWordFraction over one 600-character chunk on the system dictionaries.
#include <benchmark/benchmark.h>

#include "SampleChunks.h"
#include "pipeline/SpellCheck.h"

namespace {

using quellmar::CorrectionLanguage;

// The chunk is cut once, outside the loop, so only the lookup is timed. The untimed first call
// must use the same language as the loop, or the first sample would include the loading.
void fraction(benchmark::State& state, CorrectionLanguage language, std::u16string_view sentences) {
  const std::u16string text = quellmar::bench::chunkOf(sentences);
  benchmark::DoNotOptimize(quellmar::knownWordFraction(text, language));  // loads the dictionary
  for (auto _ : state) benchmark::DoNotOptimize(quellmar::knownWordFraction(text, language));
}

// Each capture passes its last two arguments to fraction and adds its own name to the benchmark's,
// so the languages are reported separately.
BENCHMARK_CAPTURE(fraction, english, CorrectionLanguage::english, quellmar::bench::englishSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, german, CorrectionLanguage::german, quellmar::bench::germanSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, french, CorrectionLanguage::french, quellmar::bench::frenchSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, portuguese, CorrectionLanguage::portuguese, quellmar::bench::portugueseSentences)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
