/*
 * Times protectedRanges and chunkRanges over the same generated text. Each benchmark builds that
 * text before its loop, so only the range call is measured.
 */
#include <benchmark/benchmark.h>

#include "pipeline/ChunkRanges.h"
#include "pipeline/ProtectedRanges.h"
#include "platform/text/Graphemes.h"

namespace {

// 8000 characters of mixed writing: short lines and long paragraphs with
// links, handles, shortcodes, inline code and emoji.
std::u16string mixedText() {
  const std::u16string paragraphs[] = {
      u"Hi team, quick update on the relase plan for next week. ",
      u"I talked to @maria.k about the #launch and she thinks we are on track :tada: \U0001F389 ",
      u"The docs are at https://docs.example.com/guide?section=setup and www.example.org/faq. ",
      u"Please run `make check` before you push, otherwise CI breaks again. ",
      u"Send questions to team-lead@example.com or ping me around 10:30 tomorow. ",
      u"We agreed that the new onboarding flow ships first; the settings redesign follows later. ",
  };
  std::u16string text;
  std::size_t paragraph = 0;
  while (quellmar::text::graphemeCount(text) < 8000) {
    // The start moves on by one sentence per paragraph: paragraph 0 takes sentences 0 to 5 twice,
    // then 0 and 1, while paragraph 1 begins at sentence 1.
    for (int sentence = 0; sentence < 14; ++sentence) text += paragraphs[(paragraph + sentence) % 6];
    // Paragraphs 2, 5, 8 and so on end in a blank line, the others in a single line break.
    text += paragraph % 3 == 2 ? u"\n\n" : u"\n";
    text += u"Short line \U0001F44D\n";
    ++paragraph;
  }
  // The loop stops after a whole round, so the surplus is cut here, between graphemes and never
  // inside an emoji's surrogate pair.
  return text.substr(0, quellmar::text::offsetAfterGraphemes(text, 8000));
}

void protectedRangesOf8000Characters(benchmark::State& state) {
  const std::u16string text = mixedText();
  for (auto _ : state) benchmark::DoNotOptimize(quellmar::protectedRanges(text));
}
BENCHMARK(protectedRangesOf8000Characters)->Unit(benchmark::kMillisecond);

void chunkRangesOf8000Characters(benchmark::State& state) {
  const std::u16string text = mixedText();
  for (auto _ : state) benchmark::DoNotOptimize(quellmar::chunkRanges(text));
}
BENCHMARK(chunkRangesOf8000Characters)->Unit(benchmark::kMillisecond);

}  // namespace
