// LanguageDetector::detect over one 600-character chunk read as an enabled language.
#include <benchmark/benchmark.h>

#include "SampleChunks.h"
#include "pipeline/LanguageDetector.h"

namespace {

using quellmar::CorrectionLanguage;

// The chunk and the detector are made once before the loop, so only detect() is timed.
void detect(benchmark::State& state, CorrectionLanguage language, std::u16string_view sentences) {
  const std::u16string text = quellmar::bench::chunkOf(sentences);
  // English is enabled beside the language under test, so the German and Portuguese runs have two
  // candidates. The English run names English twice.
  const quellmar::LanguageDetector detector{{CorrectionLanguage::english, language}};
  for (auto _ : state) benchmark::DoNotOptimize(detector.detect(text, std::nullopt));
}

// A chunk as short as a chat message.
void detectOneLine(benchmark::State& state) {
  // Only English is enabled here, unlike in the German and Portuguese runs, so the times differ by
  // more than the length of the text.
  const quellmar::LanguageDetector detector{{CorrectionLanguage::english}};
  for (auto _ : state) benchmark::DoNotOptimize(detector.detect(u"see you tomorow at the station", std::nullopt));
}

// The second argument only names the run, as detect/english; those after it are passed to
// detect().
BENCHMARK_CAPTURE(detect, english, CorrectionLanguage::english, quellmar::bench::englishSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detect, german, CorrectionLanguage::german, quellmar::bench::germanSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detect, portuguese, CorrectionLanguage::portuguese, quellmar::bench::portugueseSentences)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(detectOneLine)->Unit(benchmark::kMicrosecond);

}  // namespace
