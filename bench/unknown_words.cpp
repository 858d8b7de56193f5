// The main thread's cost of counting unknown words after a correction, on the
// system dictionaries, and of reading the candidates from a full table.
#include <benchmark/benchmark.h>

#include <string>

#include "history/UnknownWords.h"

namespace {

using quellmar::CorrectionLanguage;
using quellmar::UnknownWords;

std::u16string field(std::size_t repetitions) {
  std::u16string text;
  for (std::size_t i = 0; i < repetitions; ++i)
    text += u"Thanks for the notes from yesterday, I think teh plan works. Could you send the updated "
            u"figures before Friday? We should also check wether the budget still fits. ";
  return text;
}

// Words no dictionary knows: "zq" and the number spelt with the letters a to j.
std::u16string madeUpWords(std::size_t from, std::size_t count) {
  std::u16string text;
  for (std::size_t n = from; n < from + count; ++n) {
    text += u"zq";
    for (char digit : std::to_string(n)) text.push_back(static_cast<char16_t>(u'a' + (digit - '0')));
    text += u' ';
  }
  return text;
}

void recordField(benchmark::State& state) {
  const std::u16string text = field(static_cast<std::size_t>(state.range(0)));
  UnknownWords words;
  words.record(text, CorrectionLanguage::english);  // loads the dictionary
  for (auto _ : state) words.record(text, CorrectionLanguage::english);
  state.SetLabel(std::to_string(text.size()) + " UTF-16 units");
}
// 6100 repetitions: a field of about a million UTF-16 units.
BENCHMARK(recordField)->Arg(1)->Arg(20)->Arg(200)->Arg(6100)->Unit(benchmark::kMillisecond);

// Two hundred unknown words, the most one call counts.
void recordManyUnknown(benchmark::State& state) {
  const std::u16string text = madeUpWords(0, 200);
  UnknownWords words;
  for (auto _ : state) words.record(text, CorrectionLanguage::english);
}
BENCHMARK(recordManyUnknown)->Unit(benchmark::kMillisecond);

void candidatesOfFullTable(benchmark::State& state) {
  UnknownWords words;
  // 500 keys, each counted five times.
  for (int i = 0; i < 5; ++i)
    for (std::size_t from : {0, 200, 400}) words.record(madeUpWords(from, 200), CorrectionLanguage::english);
  for (auto _ : state) benchmark::DoNotOptimize(words.candidates());
  state.SetLabel(std::to_string(words.candidates().size()) + " candidates");
}
BENCHMARK(candidatesOfFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
