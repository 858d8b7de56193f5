// The grammar and apostrophe slips of tests/data/grammar/, per language, put
// in the same run to the on-device corrector on the embedded model (every
// language enabled, as a user with all seven on), to Hunspell's and Aspell's
// first suggestion for each word their dictionary does not know, and, for
// English, to the grammar checker of bench/grammar-checker (its default
// rules, the first suggestion of every lint applied; install it once with
// `npm ci --prefix bench/grammar-checker`; it runs on the machine's node):
// - fixed_pct: the slips whose sentence came back exactly as intended;
// - clean_changed_pct: the clean sentences (the slips' intended sentences and
//   those of tests/data/quality/) changed, a capital put on a text's first
//   letter aside;
// - ms_per_word and median_ms_per_sentence: the time of each sentence's
//   correction.
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <hunspell/hunspell.hxx>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "PeerDictionaries.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "pipeline/SpellCheck.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/linux/AspellSuggester.h"
#include "platform/spell/linux/HunspellSpellChecker.h"
#include "platform/text/Characters.h"
#include "platform/text/Charset.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace {

using namespace quellmar;
using Steady = std::chrono::steady_clock;

struct Sentence {
  std::u16string typed, intended;
};

std::vector<Sentence> slips(CorrectionLanguage language) {
  std::ifstream file(std::filesystem::path(QUELLMAR_FIXTURES) / "grammar" / (std::string(rawValue(language)) + ".tsv"));
  std::vector<Sentence> out;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t tab = line.find('\t');
    out.push_back({text::fromUtf8(line.substr(0, tab)), text::fromUtf8(line.substr(tab + 1))});
  }
  if (out.empty()) throw std::runtime_error("no grammar slips for " + std::string(rawValue(language)));
  return out;
}

// The intended sentences of the slips and the clean sentences of the quality fixtures.
std::vector<std::u16string> cleanSentences(CorrectionLanguage language, const std::vector<Sentence>& sentences) {
  std::vector<std::u16string> out;
  for (const Sentence& sentence : sentences) out.push_back(sentence.intended);
  std::ifstream file(std::filesystem::path(QUELLMAR_FIXTURES) / "quality" /
                     (std::string(rawValue(language)) + "-correct.txt"));
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) out.push_back(text::fromUtf8(line));
  return out;
}

double milliseconds(Steady::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Changed, but for a capital on the first letter.
bool changedBeyondFirstCapital(const std::u16string& before, const std::u16string& after) {
  return after != before && after != text::withFirstCharacterUppercased(before);
}

// A corrector of sentences: the corrected sentence and the milliseconds it took.
using Correct = std::function<std::pair<std::u16string, double>(const std::u16string&)>;

void measure(benchmark::State& state, CorrectionLanguage language, const Correct& correct) {
  const auto sentences = slips(language);
  const auto clean = cleanSentences(language, sentences);
  for (auto _ : state) {
    int slipCount = 0, fixed = 0, changed = 0;
    double totalMs = 0, words = 0;
    std::vector<double> sentenceMs;
    for (const Sentence& sentence : sentences) {
      if (sentence.typed == sentence.intended) continue;
      ++slipCount;
      const auto [result, ms] = correct(sentence.typed);
      fixed += result == sentence.intended || result == text::withFirstCharacterUppercased(sentence.intended);
      totalMs += ms;
      words += static_cast<double>(text::splitAtWhitespace(sentence.typed).size());
      sentenceMs.push_back(ms);
    }
    for (const std::u16string& sentence : clean) changed += changedBeyondFirstCapital(sentence, correct(sentence).first);
    std::ranges::sort(sentenceMs);
    state.counters["slips"] = slipCount;
    state.counters["fixed_pct"] = 100.0 * fixed / slipCount;
    state.counters["clean"] = static_cast<double>(clean.size());
    state.counters["clean_changed_pct"] = 100.0 * changed / static_cast<double>(clean.size());
    state.counters["ms_per_word"] = totalMs / words;
    state.counters["median_ms_per_sentence"] = sentenceMs[sentenceMs.size() / 2];
  }
}

std::filesystem::path learnedWords() { return std::filesystem::temp_directory_path() / "quellmar-bench-grammar-words"; }

void embeddedModel(benchmark::State& state, CorrectionLanguage language) {
  platform::HunspellSpellChecker checker(platform::systemDictionaryFolder, learnedWords());
  platform::SharedSpellCheckerOverride shared(checker);
  platform::SystemClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  const auto languages = allCases<CorrectionLanguage>();
  const LanguageSet enabled(languages.begin(), languages.end());
  auto model = std::make_shared<EmbeddedOnDeviceModel>(pool.blocking());
  model->setLanguages(enabled);
  auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                     LanguageDetector{.enabled = {enabled.begin(), enabled.end()}}, true);
  auto corrected = [&](const std::u16string& text) {
    const auto started = Steady::now();
    std::vector<TextEdit> edits;
    auto correcting = [](std::shared_ptr<FoundationModelsCorrector> by, std::u16string of,
                         std::vector<TextEdit>& into) -> asio::awaitable<void> { into = co_await by->correct(of, {}); };
    auto task = platform::spawn(io.get_executor(), correcting(corrector, text, edits));
    while (!task.isFinished()) {
      io.restart();
      if (io.run_one() == 0) throw std::runtime_error("the correction made no progress");
    }
    return std::pair{TextEdit::apply(edits, text), milliseconds(Steady::now() - started)};
  };
  // Loads the dictionaries, suggestions and word counts of every language.
  for (CorrectionLanguage each : enabled) benchmark::DoNotOptimize(spellingSuggestions(u"zzqxw", each));
  corrected(u"warm up");
  measure(state, language, corrected);
  std::filesystem::remove(learnedWords());
}

// Each whitespace-separated word a speller does not know, without the marks
// around it, replaced by its first suggestion.
std::u16string withFirstSuggestions(const std::u16string& sentence,
                                    const std::function<bool(std::u16string_view)>& knows,
                                    const std::function<std::u16string(std::u16string_view)>& first) {
  std::u16string out;
  std::size_t copied = 0;
  for (std::u16string_view piece : text::splitAtWhitespace(sentence)) {
    const std::size_t at = static_cast<std::size_t>(piece.data() - sentence.data());
    const std::u16string core = trimmingNonAlphanumerics(piece);
    if (core.empty() || knows(core)) continue;
    const std::u16string suggestion = first(core);
    if (suggestion.empty()) continue;
    const std::size_t coreAt = at + piece.find(core);
    out.append(sentence, copied, coreAt - copied).append(suggestion);
    copied = coreAt + core.size();
  }
  return out.append(sentence, copied);
}

void hunspellFirst(benchmark::State& state, CorrectionLanguage language) {
  const auto base = platform::systemDictionaryFolder / bench::peerDictionariesOf(language).hunspell;
  Hunspell hunspell((base.string() + ".aff").c_str(), (base.string() + ".dic").c_str());
  const std::string encoding = hunspell.get_dic_encoding();
  measure(state, language, [&](const std::u16string& sentence) {
    const auto started = Steady::now();
    std::u16string result = withFirstSuggestions(
        sentence, [&](std::u16string_view word) { return hunspell.spell(text::encoded(word, encoding).value_or("")); },
        [&](std::u16string_view word) {
          const auto suggestions = hunspell.suggest(text::encoded(word, encoding).value_or(""));
          return suggestions.empty() ? std::u16string() : text::decoded(suggestions.front(), encoding).value_or(u"");
        });
    return std::pair{std::move(result), milliseconds(Steady::now() - started)};
  });
}

void aspellFirst(benchmark::State& state, CorrectionLanguage language) {
  auto aspell =
      platform::AspellSuggester::open(bench::peerDictionariesOf(language).aspell, platform::AspellSearch::normal);
  if (!aspell) throw std::runtime_error("no Aspell dictionary");
  measure(state, language, [&](const std::u16string& sentence) {
    const auto started = Steady::now();
    std::u16string result = withFirstSuggestions(
        sentence, [&](std::u16string_view word) { return aspell->knows(word); },
        [&](std::u16string_view word) {
          const auto suggestions = aspell->suggestions(word);
          return suggestions.empty() ? std::u16string() : suggestions.front();
        });
    return std::pair{std::move(result), milliseconds(Steady::now() - started)};
  });
}

// The grammar checker's results for every sentence the measure will ask
// about, from one run of its script; an error when it is not installed.
void grammarChecker(benchmark::State& state, CorrectionLanguage language) {
  const std::filesystem::path folder = std::filesystem::path(QUELLMAR_BENCH_SOURCES) / "grammar-checker";
  if (!std::filesystem::exists(folder / "node_modules")) {
    state.SkipWithError("not installed: npm ci --prefix bench/grammar-checker");
    return;
  }
  const auto sentences = slips(language);
  std::vector<std::u16string> asked;
  for (const Sentence& sentence : sentences) asked.push_back(sentence.typed);
  for (const std::u16string& sentence : cleanSentences(language, sentences)) asked.push_back(sentence);
  const std::filesystem::path input = std::filesystem::temp_directory_path() / "quellmar-bench-grammar-input.txt";
  const std::filesystem::path output = std::filesystem::temp_directory_path() / "quellmar-bench-grammar-output.txt";
  {
    std::ofstream file(input);
    for (const std::u16string& sentence : asked) file << text::toUtf8(sentence) << '\n';
  }
  const std::string command = "node " + (folder / "first-suggestions.mjs").string() + " < " + input.string() + " > " +
                              output.string();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("the grammar checker failed");
  std::map<std::u16string, std::pair<std::u16string, double>> answers;
  std::ifstream file(output);
  std::size_t index = 0;
  for (std::string line; std::getline(file, line) && index < asked.size(); ++index) {
    const std::size_t tab = line.rfind('\t');
    answers[asked[index]] = {text::fromUtf8(line.substr(0, tab)), std::stod(line.substr(tab + 1))};
  }
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  measure(state, language, [&](const std::u16string& sentence) { return answers.at(sentence); });
}

// The corrector's log lines would drown the figures.
platform::LogCapture quiet;

const int registered = [] {
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const std::string group = "grammar/" + std::string(rawValue(language));
    benchmark::RegisterBenchmark((group + "/embedded").c_str(), embeddedModel, language)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark((group + "/hunspell").c_str(), hunspellFirst, language)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark((group + "/aspell").c_str(), aspellFirst, language)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    if (language == CorrectionLanguage::english)
      benchmark::RegisterBenchmark((group + "/grammar-checker").c_str(), grammarChecker, language)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  }
  return 0;
}();

}  // namespace
