// The grammar and apostrophe slips of tests/data/grammar/ (grammar/...), on
// which the corrector's rules were tuned, and the real slips held apart from
// them in tests/data/real-grammar/ (real-grammar/...), per language, put in
// the same run to the on-device corrector on the embedded model (every
// language enabled, as a user with all seven on), to Hunspell's and Aspell's
// first suggestion for each word their dictionary does not know, and to the
// grammar checkers beside them: for English the one of bench/grammar-checker
// (its default rules, the first suggestion of every lint applied; install it
// once with `npm ci --prefix bench/grammar-checker`; it runs on the machine's
// node), for French the one of bench/french-grammar-checker (Debian's
// python3-grammalecte, which scripts/install-deps installs):
// - fixed_pct: the slips whose sentence came back exactly as intended;
// - changed_otherwise_pct: the slips whose sentence came back changed, but
//   neither as typed nor as intended;
// - clean_changed_pct: the clean sentences (the slips' intended sentences and
//   those of tests/data/quality/, or the set's sentences written right)
//   changed, a capital put on a text's first letter aside;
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
#include "tests/support/TabColumns.h"

namespace {

using namespace quellmar;
using Steady = std::chrono::steady_clock;

// A slip and the sentences it may be fixed to.
struct Slip {
  std::u16string typed;
  std::vector<std::u16string> intended;
};

struct Set {
  std::vector<Slip> slips;
  std::vector<std::u16string> clean;
};

// Where a set comes from: the slips the rules were tuned on, or the real
// ones held apart from them.
enum class Source { tuning, heldApart };

// The lines of a file of tab-separated columns.
std::vector<std::vector<std::u16string>> rows(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::vector<std::u16string>> out;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    out.push_back(test::tabColumns(line));
  }
  if (out.empty()) throw std::runtime_error("no sentences in " + path.string());
  return out;
}

// The tuning slips, whose intended sentences and the clean sentences of the
// quality fixtures are the clean text; or a held-apart set, whose lines with
// typed and intended the same are.
std::filesystem::path setFile(CorrectionLanguage language, Source source) {
  return std::filesystem::path(QUELLMAR_FIXTURES) / (source == Source::tuning ? "grammar" : "real-grammar") /
         (std::string(rawValue(language)) + ".tsv");
}

Set slips(CorrectionLanguage language, Source source) {
  const std::filesystem::path fixtures(QUELLMAR_FIXTURES);
  const std::string name(rawValue(language));
  Set set;
  for (auto& row : rows(setFile(language, source))) {
    std::u16string typed = std::move(row.front());
    row.erase(row.begin());
    if (source == Source::tuning) set.clean.push_back(row.front());
    if (row.front() == typed) {
      if (source == Source::heldApart) set.clean.push_back(std::move(typed));
    } else {
      set.slips.push_back({std::move(typed), std::move(row)});
    }
  }
  if (source == Source::tuning) {
    std::ifstream file(fixtures / "quality" / (name + "-correct.txt"));
    for (std::string line; std::getline(file, line);)
      if (!line.empty()) set.clean.push_back(text::fromUtf8(line));
  }
  return set;
}

double milliseconds(Steady::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Changed, but for a capital on the first letter.
bool changedBeyondFirstCapital(const std::u16string& before, const std::u16string& after) {
  return after != before && after != text::withFirstCharacterUppercased(before);
}

// A corrector of sentences: the corrected sentence and the milliseconds it took.
using Correct = std::function<std::pair<std::u16string, double>(const std::u16string&)>;

void measure(benchmark::State& state, const Set& set, const Correct& correct) {
  for (auto _ : state) {
    int fixed = 0, changedOtherwise = 0, changed = 0;
    double totalMs = 0, words = 0;
    std::vector<double> sentenceMs;
    for (const Slip& slip : set.slips) {
      const auto [result, ms] = correct(slip.typed);
      const bool intended = std::ranges::any_of(slip.intended, [&](const std::u16string& sentence) {
        return result == sentence || result == text::withFirstCharacterUppercased(sentence);
      });
      fixed += intended;
      changedOtherwise += !intended && changedBeyondFirstCapital(slip.typed, result);
      totalMs += ms;
      words += static_cast<double>(text::splitAtWhitespace(slip.typed).size());
      sentenceMs.push_back(ms);
    }
    for (const std::u16string& sentence : set.clean)
      changed += changedBeyondFirstCapital(sentence, correct(sentence).first);
    std::ranges::sort(sentenceMs);
    const auto slipCount = static_cast<double>(set.slips.size());
    state.counters["slips"] = slipCount;
    state.counters["fixed_pct"] = 100.0 * fixed / slipCount;
    state.counters["changed_otherwise_pct"] = 100.0 * changedOtherwise / slipCount;
    state.counters["clean"] = static_cast<double>(set.clean.size());
    state.counters["clean_changed_pct"] = 100.0 * changed / static_cast<double>(set.clean.size());
    state.counters["ms_per_word"] = totalMs / words;
    state.counters["median_ms_per_sentence"] = sentenceMs[sentenceMs.size() / 2];
  }
}

std::filesystem::path learnedWords() { return std::filesystem::temp_directory_path() / "quellmar-bench-grammar-words"; }

void embeddedModel(benchmark::State& state, CorrectionLanguage language, Source source) {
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
  measure(state, slips(language, source), corrected);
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

void hunspellFirst(benchmark::State& state, CorrectionLanguage language, Source source) {
  const auto base = platform::systemDictionaryFolder / bench::peerDictionariesOf(language).hunspell;
  Hunspell hunspell((base.string() + ".aff").c_str(), (base.string() + ".dic").c_str());
  const std::string encoding = hunspell.get_dic_encoding();
  measure(state, slips(language, source), [&](const std::u16string& sentence) {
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

void aspellFirst(benchmark::State& state, CorrectionLanguage language, Source source) {
  auto aspell =
      platform::AspellSuggester::open(bench::peerDictionariesOf(language).aspell, platform::AspellSearch::normal);
  if (!aspell) throw std::runtime_error("no Aspell dictionary");
  measure(state, slips(language, source), [&](const std::u16string& sentence) {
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

// A grammar checker beside the corrector: its program, run once with one
// sentence a line on its standard input, writes each back as it would fix
// it, a tab and the milliseconds it took; and what tells it is installed.
struct Checker {
  std::string command;
  std::filesystem::path installed;
  std::string install;
};

Checker englishChecker() {
  const std::filesystem::path folder = std::filesystem::path(QUELLMAR_BENCH_SOURCES) / "grammar-checker";
  return {"node " + (folder / "first-suggestions.mjs").string(), folder / "node_modules",
          "npm ci --prefix bench/grammar-checker"};
}

Checker frenchChecker() {
  const std::filesystem::path script =
      std::filesystem::path(QUELLMAR_BENCH_SOURCES) / "french-grammar-checker" / "first-suggestions.py";
  return {"/usr/bin/python3 " + script.string(), "/usr/lib/python3/dist-packages/grammalecte", "scripts/install-deps"};
}

// The checker's results for every sentence the measure will ask about, from
// one run of its program; skipped when it is not installed.
void grammarChecker(benchmark::State& state, CorrectionLanguage language, Source source, const Checker& checker) {
  if (!std::filesystem::exists(checker.installed)) {
    state.SkipWithError(("not installed: " + checker.install).c_str());
    return;
  }
  const Set set = slips(language, source);
  std::vector<std::u16string> asked;
  for (const Slip& slip : set.slips) asked.push_back(slip.typed);
  asked.insert(asked.end(), set.clean.begin(), set.clean.end());
  const std::filesystem::path input = std::filesystem::temp_directory_path() / "quellmar-bench-grammar-input.txt";
  const std::filesystem::path output = std::filesystem::temp_directory_path() / "quellmar-bench-grammar-output.txt";
  {
    std::ofstream file(input);
    for (const std::u16string& sentence : asked) file << text::toUtf8(sentence) << '\n';
  }
  const std::string command = checker.command + " < " + input.string() + " > " + output.string();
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
  measure(state, set, [&](const std::u16string& sentence) { return answers.at(sentence); });
}

// The corrector's log lines would drown the figures.
platform::LogCapture quiet;

const int registered = [] {
  const std::pair<Source, const char*> sources[] = {{Source::tuning, "grammar/"}, {Source::heldApart, "real-grammar/"}};
  for (const auto& [source, prefix] : sources)
    for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
      if (!std::filesystem::exists(setFile(language, source))) continue;
      const std::string group = prefix + std::string(rawValue(language));
      auto add = [&](const std::string& peer, auto&& run) {
        benchmark::RegisterBenchmark((group + "/" + peer).c_str(), run)->Unit(benchmark::kMillisecond)->Iterations(1);
      };
      add("embedded", [=](benchmark::State& state) { embeddedModel(state, language, source); });
      add("hunspell", [=](benchmark::State& state) { hunspellFirst(state, language, source); });
      add("aspell", [=](benchmark::State& state) { aspellFirst(state, language, source); });
      if (language != CorrectionLanguage::english && language != CorrectionLanguage::french) continue;
      const Checker checker = language == CorrectionLanguage::english ? englishChecker() : frenchChecker();
      add("grammar-checker", [=](benchmark::State& state) { grammarChecker(state, language, source, checker); });
    }
  return 0;
}();

}  // namespace
