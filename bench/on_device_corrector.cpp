// The on-device corrector on the embedded model and the installed
// dictionaries, per language:
// - correction/<language>: a whole correction of one 600-character chunk
//   with five typos (from the quality fixtures), with its median and
//   slowest run and the first run, which loads the dictionaries, with every
//   language enabled (/alone: that language only); the dictionaries keep
//   their answers about the chunk's words for the runs after the first, and
//   new_words_ms is the run of a checker that has loaded them and corrected
//   another language's chunk, but kept no answer about this one's words;
// - firstUse/<language>: loading the language (its dictionary, its
//   suggestions and its word counts) into a fresh spell checker, with the
//   resident memory that adds, of it what Hunspell's checking takes and
//   what are pages of mapped dictionary files;
// - suggesters/<language>/<engine>, misspellings/<language>/<engine> and
//   real-held-out/<set>/<engine>: the mistyped words of the quality
//   fixtures, of the common misspellings and of the held-out real ones
//   (a set per language, Portuguese's of Brazil and of Portugal, each with
//   that variant's dictionaries) put
//   to Hunspell's and Aspell's first suggestion (Aspell in its normal and
//   bad-spellers modes) and to the on-device corrector on the
//   embedded model (their sentences corrected whole, with every language
//   enabled; /alone: that language only), with the exact fixes, wrong words
//   and words left as typed, the mean and median time per word, and for the
//   embedded model the median time of its own spelling pass per word (on a
//   checker of its own, which keeps no answer of the whole correction) and
//   the intended sentences it changed; with the median time per sentence
//   and the process's peak resident memory (run one alone for its own).
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <hunspell/hunspell.hxx>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "PeerDictionaries.h"
#include "pipeline/ChunkRanges.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/SpellingFixes.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/linux/AspellSuggester.h"
#include "platform/spell/linux/HunspellSpellChecker.h"
#include "platform/text/Characters.h"
#include "platform/text/Charset.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf.h"
#include "tests/support/SameWord.h"

namespace {

using namespace quellmar;
using Steady = std::chrono::steady_clock;

// Sentences with typos of a language: those of the quality fixtures (one or
// two typing mistakes a line), its common misspellings, or the held-out half
// of the real misspellings people made; with the variant they are written
// in: the locale the user prefers (none: the checker's default) and its
// engines.
struct TypoSet {
  std::filesystem::path file;
  CorrectionLanguage language;
  bench::PeerDictionaries engines;
  std::vector<std::string> preferredLocales;
};

TypoSet qualityTypos(CorrectionLanguage language) {
  return {std::filesystem::path(QUELLMAR_FIXTURES) / "quality" / (std::string(rawValue(language)) + "-typos.tsv"),
          language, bench::peerDictionariesOf(language), {}};
}

TypoSet commonMisspellings(CorrectionLanguage language) {
  return {std::filesystem::path(QUELLMAR_FIXTURES) / "misspellings" / (std::string(rawValue(language)) + ".tsv"),
          language, bench::peerDictionariesOf(language), {}};
}

// The held-out real misspellings: one set a language, two for Portuguese.
std::vector<std::pair<std::string, TypoSet>> realHeldOut() {
  std::vector<std::pair<std::string, TypoSet>> out;
  auto add = [&](std::string name, CorrectionLanguage language, bench::PeerDictionaries engines, std::string locale) {
    std::filesystem::path file = std::filesystem::path(QUELLMAR_FIXTURES) / "real-misspellings" / (name + "-held-out.tsv");
    out.emplace_back(name, TypoSet{std::move(file), language, std::move(engines), {std::move(locale)}});
  };
  for (const auto& [language, locale] : {std::pair{CorrectionLanguage::english, "en_US"}, std::pair{CorrectionLanguage::german, "de_DE"},
                                         std::pair{CorrectionLanguage::french, "fr_FR"}, std::pair{CorrectionLanguage::spanish, "es_ES"},
                                         std::pair{CorrectionLanguage::italian, "it_IT"}, std::pair{CorrectionLanguage::dutch, "nl_NL"}})
    add(std::string(rawValue(language)), language, bench::peerDictionariesOf(language), locale);
  add("portuguese-br", CorrectionLanguage::portuguese, {"pt_BR", "pt_BR"}, "pt_BR");
  add("portuguese-pt", CorrectionLanguage::portuguese, {"pt_PT", "pt_PT"}, "pt_PT");
  return out;
}

struct Typo {
  std::u16string typed, intended;
  std::size_t mistakes = 0;
};

std::vector<Typo> typos(const TypoSet& set) {
  std::ifstream file(set.file);
  if (!file) throw std::runtime_error("no file " + set.file.string());
  std::vector<Typo> out;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t tab = line.find('\t');
    Typo typo{text::fromUtf8(line.substr(0, tab)), text::fromUtf8(line.substr(tab + 1))};
    const auto typed = text::splitAtWhitespace(typo.typed);
    const auto intended = text::splitAtWhitespace(typo.intended);
    // Mistakes are counted word by word: one word typed for two is left out.
    if (typed.size() != intended.size()) continue;
    for (std::size_t i = 0; i < std::min(typed.size(), intended.size()); ++i) typo.mistakes += typed[i] != intended[i];
    out.push_back(std::move(typo));
  }
  return out;
}

// One line of at most 600 characters holding exactly five mistyped words:
// sentences with one mistake each, then correct ones.
std::u16string chunkWithFiveTypos(CorrectionLanguage language) {
  std::u16string chunk;
  std::size_t mistakes = 0;
  auto fits = [&](const std::u16string& sentence) {
    return text::graphemeCount(chunk) + 1 + text::graphemeCount(sentence) <= 600;
  };
  const auto all = typos(qualityTypos(language));
  for (const Typo& typo : all) {
    if (mistakes == 5 || typo.mistakes != 1 || !fits(typo.typed)) continue;
    chunk += (chunk.empty() ? u"" : u" ") + typo.typed;
    ++mistakes;
  }
  for (const Typo& typo : all) {
    if (fits(typo.intended)) chunk += u" " + typo.intended;
  }
  if (mistakes != 5) throw std::runtime_error("the fixtures hold too few sentences with one typo");
  return chunk;
}

struct Resident {
  double megabytes = 0;
  double fileBackedMegabytes = 0;  // pages of mapped files: shared, and the kernel may drop them
};

Resident resident() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0, shared = 0;
  statm >> pages >> resident >> shared;
  const double pageMegabytes = static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  return {static_cast<double>(resident) * pageMegabytes, static_cast<double>(shared) * pageMegabytes};
}

double milliseconds(Steady::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::filesystem::path learnedWords() { return std::filesystem::temp_directory_path() / "quellmar-bench-learned-words"; }

LanguageSet everyLanguage() {
  const auto languages = allCases<CorrectionLanguage>();
  return {languages.begin(), languages.end()};
}

// One language's chunk with `enabled` switched on: every language, or that
// one alone.
void correction(benchmark::State& state, CorrectionLanguage language, const LanguageSet& enabled) {
  platform::HunspellSpellChecker checker(platform::systemDictionaryFolder, learnedWords());
  platform::SharedSpellCheckerOverride shared(checker);
  // Each capped call leaves its timer asleep until the cap; no run waits for it.
  platform::SystemClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  auto model = std::make_shared<EmbeddedOnDeviceModel>(pool.blocking());
  model->setLanguages(enabled);
  auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                     LanguageDetector{.enabled = {enabled.begin(), enabled.end()}}, true);
  const std::u16string chunk = chunkWithFiveTypos(language);
  if (chunkRanges(chunk).size() != 1) throw std::runtime_error("the chunk is not one chunk");

  auto correctOnce = [&](const std::u16string& text) {
    auto task = platform::spawn(io.get_executor(), corrector->correct(text, {}));
    while (!task.isFinished()) {
      io.restart();
      if (io.run_one() == 0) throw std::runtime_error("the correction made no progress");
    }
    return task;
  };
  const auto coldStart = Steady::now();
  correctOnce(chunk);  // loads the enabled languages' dictionaries
  const double firstMs = milliseconds(Steady::now() - coldStart);
  // The chunk once more, on another checker that has loaded the same and
  // corrected another language's chunk, but kept no answer about this
  // chunk's words: the runs below find them kept.
  double newWordsMs = 0;
  {
    platform::HunspellSpellChecker fresh(platform::systemDictionaryFolder, learnedWords());
    platform::SharedSpellCheckerOverride freshShared(fresh);
    for (CorrectionLanguage each : enabled) benchmark::DoNotOptimize(spellingSuggestions(u"zzqxw", each));
    for (CorrectionLanguage each : allCases<CorrectionLanguage>()) benchmark::DoNotOptimize(isListedWord(u"zzqxw", each));
    const auto languages = allCases<CorrectionLanguage>();
    const auto next = std::ranges::find(languages, language) + 1;
    correctOnce(chunkWithFiveTypos(next == languages.end() ? languages.front() : *next));
    const auto started = Steady::now();
    correctOnce(chunk);
    newWordsMs = milliseconds(Steady::now() - started);
  }

  std::vector<double> runs;
  for (auto _ : state) {
    const auto started = Steady::now();
    benchmark::DoNotOptimize(correctOnce(chunk));
    runs.push_back(milliseconds(Steady::now() - started));
  }
  std::ranges::sort(runs);
  state.counters["median_ms"] = runs[runs.size() / 2];
  state.counters["max_ms"] = runs.back();
  state.counters["first_run_ms"] = firstMs;
  state.counters["new_words_ms"] = newWordsMs;
  state.counters["chars"] = static_cast<double>(text::graphemeCount(chunk));
  std::filesystem::remove(learnedWords());
}

// Loads the language in a child process of its own, so that no memory freed
// by what ran before hides what the load takes.
void firstUse(benchmark::State& state, CorrectionLanguage language) {
  for (auto _ : state) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      platform::HunspellSpellChecker checker(platform::systemDictionaryFolder, learnedWords());
      platform::SharedSpellCheckerOverride shared(checker);
      // What every language shares (ICU's word breaks and character sets) is not the language's,
      // nor are the pages the parent had freed (the loader gives freed pages back).
      benchmark::DoNotOptimize(checker.checkSpelling(u"warm up", 0, "none"));
      for (const char* encoding : {"UTF-8", "ISO8859-1", "ISO8859-15"})
        benchmark::DoNotOptimize(text::encoded(u"warm up", encoding));
      malloc_trim(0);
      const Resident before = resident();
      const auto started = Steady::now();
      benchmark::DoNotOptimize(isKnownWord(u"zzqxw", language));
      const Resident checking = resident();
      benchmark::DoNotOptimize(spellingSuggestions(u"zzqxw", language));
      benchmark::DoNotOptimize(wordFrequency(u"zzqxw", language));
      const Resident loaded = resident();
      const double figures[] = {milliseconds(Steady::now() - started), loaded.megabytes - before.megabytes,
                                checking.megabytes - before.megabytes,
                                loaded.fileBackedMegabytes - before.fileBackedMegabytes};
      const bool written = write(channel[1], figures, sizeof figures) == sizeof figures;
      _exit(written ? 0 : 1);
    }
    double figures[4] = {};
    const bool read = ::read(channel[0], figures, sizeof figures) == sizeof figures;
    close(channel[0]);
    close(channel[1]);
    waitpid(child, nullptr, 0);
    if (!read) throw std::runtime_error("the loading process failed");
    state.counters["load_ms"] = figures[0];
    state.counters["resident_added_mb"] = figures[1];
    state.counters["of_it_checking_mb"] = figures[2];
    state.counters["of_it_file_backed_mb"] = figures[3];
  }
}

// The mistyped words of the fixtures with their intended words and sentences.
struct Mistake {
  std::u16string typed, intended;
  const Typo* sentence;
  std::size_t position;
};

std::vector<Mistake> mistakes(const std::vector<Typo>& sentences) {
  std::vector<Mistake> out;
  for (const Typo& typo : sentences) {
    const auto typed = text::splitAtWhitespace(typo.typed);
    const auto intended = text::splitAtWhitespace(typo.intended);
    for (std::size_t i = 0; i < std::min(typed.size(), intended.size()); ++i) {
      if (typed[i] == intended[i]) continue;
      out.push_back({trimmingNonAlphanumerics(typed[i]), trimmingNonAlphanumerics(intended[i]), &typo, i});
    }
  }
  return out;
}

// The most the process has held resident so far: a benchmark run alone
// (--benchmark_filter) has its own peak.
double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

struct Tally {
  int exact = 0, wrong = 0, none = 0;
  std::vector<double> wordMs;
  std::map<const Typo*, double> sentenceMs;
  void time(const Mistake& mistake, double ms) {
    wordMs.push_back(ms);
    sentenceMs[mistake.sentence] += ms;
  }
  void count(const std::u16string& written, const Mistake& mistake) {
    if (test::sameWord(written, mistake.intended)) ++exact;
    else if (written.empty() || written == mistake.typed) ++none;
    else ++wrong;
  }
  void report(benchmark::State& state, std::size_t words) {
    state.counters["words"] = static_cast<double>(words);
    state.counters["exact_pct"] = 100.0 * exact / static_cast<double>(words);
    state.counters["wrong_pct"] = 100.0 * wrong / static_cast<double>(words);
    state.counters["untouched_pct"] = 100.0 * none / static_cast<double>(words);
    double total = 0;
    for (double ms : wordMs) total += ms;
    std::ranges::sort(wordMs);
    state.counters["ms_per_word"] = total / static_cast<double>(words);
    state.counters["median_ms_per_word"] = wordMs.empty() ? 0 : wordMs[wordMs.size() / 2];
    std::vector<double> sentences;
    for (const auto& [sentence, ms] : sentenceMs) sentences.push_back(ms);
    std::ranges::sort(sentences);
    state.counters["median_ms_per_sentence"] = sentences.empty() ? 0 : sentences[sentences.size() / 2];
    state.counters["peak_resident_mb"] = peakResidentMegabytes();
  }
};

void hunspellFirst(benchmark::State& state, const TypoSet& set) {
  const auto sentences = typos(set);
  const auto words = mistakes(sentences);
  const auto base = platform::systemDictionaryFolder / set.engines.hunspell;
  Hunspell hunspell((base.string() + ".aff").c_str(), (base.string() + ".dic").c_str());
  const std::string encoding = hunspell.get_dic_encoding();
  for (auto _ : state) {
    Tally tally;
    for (const Mistake& mistake : words) {
      const auto started = Steady::now();
      const auto suggestions = hunspell.suggest(text::encoded(mistake.typed, encoding).value_or(""));
      tally.time(mistake, milliseconds(Steady::now() - started));
      tally.count(suggestions.empty() ? u"" : text::decoded(suggestions.front(), encoding).value_or(u""), mistake);
    }
    tally.report(state, words.size());
  }
}

void aspellFirst(benchmark::State& state, const TypoSet& set, platform::AspellSearch search) {
  const auto sentences = typos(set);
  const auto words = mistakes(sentences);
  auto aspell = platform::AspellSuggester::open(set.engines.aspell, search);
  if (!aspell) throw std::runtime_error("no Aspell dictionary");
  for (auto _ : state) {
    Tally tally;
    for (const Mistake& mistake : words) {
      const auto started = Steady::now();
      const auto suggestions = aspell->suggestions(mistake.typed);
      tally.time(mistake, milliseconds(Steady::now() - started));
      tally.count(suggestions.empty() ? u"" : suggestions.front(), mistake);
    }
    tally.report(state, words.size());
  }
}

// The sentences corrected as a user's text is, through the on-device
// corrector (language detection, the model, the guardrail) with `enabled`
// switched on and the set's variant preferred; the time of each is that of
// its whole correction, and of the model's spelling pass alone in the
// language the detector read.
void embeddedModel(benchmark::State& state, const TypoSet& set, const LanguageSet& enabled) {
  const CorrectionLanguage language = set.language;
  platform::HunspellSpellChecker checker(platform::systemDictionaryFolder, learnedWords(), set.preferredLocales);
  platform::SharedSpellCheckerOverride shared(checker);
  // The model's pass alone asks a checker of its own: the answers the
  // whole correction had the dictionaries keep would answer it otherwise.
  platform::HunspellSpellChecker modelChecker(platform::systemDictionaryFolder, learnedWords(), set.preferredLocales);
  platform::SystemClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  auto model = std::make_shared<EmbeddedOnDeviceModel>(pool.blocking());
  model->setLanguages(enabled);
  const LanguageDetector detector{.enabled = {enabled.begin(), enabled.end()}};
  auto corrector = FoundationModelsCorrector::create(pool, clock, model, detector, true);
  auto corrected = [&](const std::u16string& text) {
    std::vector<TextEdit> edits;
    auto correcting = [](std::shared_ptr<FoundationModelsCorrector> by, std::u16string of,
                         std::vector<TextEdit>& into) -> asio::awaitable<void> { into = co_await by->correct(of, {}); };
    auto task = platform::spawn(io.get_executor(), correcting(corrector, text, edits));
    while (!task.isFinished()) {
      io.restart();
      if (io.run_one() == 0) throw std::runtime_error("the correction made no progress");
    }
    return TextEdit::apply(edits, text);
  };
  const auto sentences = typos(set);
  const auto words = mistakes(sentences);
  // Loads every enabled language's dictionary, suggestions and word counts
  // and the other languages' word lists into both checkers, and no word of
  // the sentences.
  corrected(u"warm up");
  for (platform::SpellChecker* warmed : std::initializer_list<platform::SpellChecker*>{&checker, &modelChecker}) {
    platform::SharedSpellCheckerOverride loading(*warmed);
    for (CorrectionLanguage each : enabled) benchmark::DoNotOptimize(spellingSuggestions(u"zzqxw", each));
    for (CorrectionLanguage each : allCases<CorrectionLanguage>()) benchmark::DoNotOptimize(isListedWord(u"zzqxw", each));
  }
  for (auto _ : state) {
    Tally tally;
    std::vector<double> modelMs;
    int changed = 0;
    for (const Typo& sentence : sentences) {
      // The time of a sentence is its mistyped words': the others are known and quickly passed.
      const auto started = Steady::now();
      const std::u16string fixed = corrected(sentence.typed);
      const double ms = milliseconds(Steady::now() - started);
      const CorrectionLanguage read = detector.detect(sentence.typed, std::nullopt).language.value_or(language);
      double modelSentenceMs = 0;
      {
        platform::SharedSpellCheckerOverride modelAlone(modelChecker);
        const auto modelStarted = Steady::now();
        benchmark::DoNotOptimize(fixingSpelling(sentence.typed, read, enabled, {}));
        modelSentenceMs = milliseconds(Steady::now() - modelStarted);
      }
      const auto got = text::splitAtWhitespace(fixed);
      for (const Mistake& mistake : words) {
        if (mistake.sentence != &sentence) continue;
        tally.time(mistake, ms / static_cast<double>(sentence.mistakes));
        modelMs.push_back(modelSentenceMs / static_cast<double>(sentence.mistakes));
        tally.count(mistake.position < got.size() ? trimmingNonAlphanumerics(got[mistake.position]) : u"", mistake);
      }
      changed += corrected(sentence.intended) != sentence.intended;
    }
    tally.report(state, words.size());
    std::ranges::sort(modelMs);
    state.counters["model_median_ms_per_word"] = modelMs.empty() ? 0 : modelMs[modelMs.size() / 2];
    state.counters["intended_changed_pct"] = 100.0 * changed / static_cast<double>(sentences.size());
  }
  std::filesystem::remove(learnedWords());
}

// The corrector's log lines would drown the figures.
platform::LogCapture quiet;

// The set's mistyped words put to each engine.
void registerComparison(const std::string& group, const TypoSet& set) {
  benchmark::RegisterBenchmark((group + "/hunspell").c_str(), hunspellFirst, set)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark((group + "/aspell").c_str(), aspellFirst, set, platform::AspellSearch::normal)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark((group + "/aspell-bad-spellers").c_str(), aspellFirst, set,
                               platform::AspellSearch::badSpellers)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  // One pass: in a second the dictionaries would answer from what they kept.
  benchmark::RegisterBenchmark((group + "/embedded").c_str(), embeddedModel, set, everyLanguage())
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark((group + "/embedded/alone").c_str(), embeddedModel, set, LanguageSet{set.language})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

const int registered = [] {
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const std::string name(rawValue(language));
    benchmark::RegisterBenchmark(("correction/" + name).c_str(), correction, language, everyLanguage())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(30);
    benchmark::RegisterBenchmark(("correction/" + name + "/alone").c_str(), correction, language,
                                 LanguageSet{language})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(30);
    benchmark::RegisterBenchmark(("firstUse/" + name).c_str(), firstUse, language)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    registerComparison("suggesters/" + name, qualityTypos(language));
    registerComparison("misspellings/" + name, commonMisspellings(language));
  }
  for (const auto& [name, set] : realHeldOut()) registerComparison("real-held-out/" + name, set);
  return 0;
}();

}  // namespace
