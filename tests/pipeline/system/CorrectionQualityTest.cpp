// What every user gets first: the on-device corrector with the embedded
// model, the installed dictionaries, all seven languages switched on and
// every guardrail on, run over everyday sentences of each language. Correct
// sentences must come back as they were; on sentences with typing mistakes
// no word but the mistyped ones may change, and most of those are fixed.
// Also with only the sentences' language switched on, where the other
// languages' words are known from their word lists alone.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "InstalledDictionaries.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "pipeline/SpellCheck.h"
#include "platform/concurrency/Drive.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/linux/AspellSuggester.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"
#include "support/SameWord.h"
#include "support/TabColumns.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

// The lines of a file of the test data ("quality/english-typos.tsv").
std::vector<std::string> fixtureLines(const std::string& name) {
  std::ifstream file(std::string(QUELLMAR_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && !line.starts_with('#')) lines.push_back(line);
  return lines;
}

struct Typo {
  std::u16string typed, intended;
};

std::vector<Typo> typoFixture(const std::string& name) {
  std::vector<Typo> typos;
  for (const std::string& line : fixtureLines(name)) {
    const std::size_t tab = line.find('\t');
    typos.push_back({text::fromUtf8(line.substr(0, tab)), text::fromUtf8(line.substr(tab + 1))});
  }
  return typos;
}

std::vector<CorrectionLanguage> everyLanguage() {
  const auto languages = allCases<CorrectionLanguage>();
  return {languages.begin(), languages.end()};
}

// What one language's sentences came to.
struct Quality {
  int correct = 0;
  int correctChanged = 0;
  int typoSentences = 0;
  int typoWords = 0;
  int fixedExactly = 0;    // mistyped words that came back as intended
  int leftAlone = 0;       // mistyped words that came back as typed
  int miscorrected = 0;    // mistyped words that came back as another word
  int wrongElsewhere = 0;  // words typed right that came back changed
  std::vector<std::string> faults;

  double changedShare() const { return static_cast<double>(correctChanged) / correct; }
  double fixedShare() const { return static_cast<double>(fixedExactly) / typoWords; }
  double miscorrectedShare() const { return static_cast<double>(miscorrected) / typoWords; }
};

// Faults are printed for sets a model may be tuned on; a held-out set only
// prints its figures.
enum class Faults { printed, counted };

// The on-device corrector on the embedded model and the installed
// dictionaries, with every language switched on.
class QualityRun : public testing::Test {
 protected:
  explicit QualityRun(std::vector<std::string> preferredLocales = {}) : dictionaries(std::move(preferredLocales)) {}
  ~QualityRun() override {
    clock.advance(1min);
    platform::testing::runReady(io);
  }

  std::u16string corrected(const std::u16string& text) {
    auto task = platform::spawn(io.get_executor(), corrector->correct(text, {}));
    const auto edits = platform::testing::valueOf(io, task);
    return TextEdit::apply(edits, text);
  }

  // The corrector with only `language` switched on.
  void enableOnly(CorrectionLanguage language) {
    auto model = std::make_shared<EmbeddedOnDeviceModel>(pool.blocking());
    model->setLanguages({language});
    corrector = FoundationModelsCorrector::create(pool, clock, std::move(model), LanguageDetector{.enabled = {language}},
                                                  true);
  }

  // Correct lines and sentences with typos.
  Quality measured(CorrectionLanguage language, const std::vector<std::string>& correctLines,
                   const std::vector<Typo>& typos, Faults faults = Faults::printed);

  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  std::shared_ptr<FoundationModelsCorrector> corrector = FoundationModelsCorrector::create(
      pool, clock, std::make_shared<EmbeddedOnDeviceModel>(pool.blocking()),
      LanguageDetector{.enabled = everyLanguage()}, true);
};

class CorrectionQuality : public QualityRun, public testing::WithParamInterface<CorrectionLanguage> {
 protected:
  // The language's quality fixtures.
  Quality measured(CorrectionLanguage language);
  using QualityRun::measured;
};

// The bars each language's figures must clear, as measured when the model
// was last tuned (a fault that lowers them shows; more fixes raise them).
struct Bars {
  CorrectionLanguage language;
  double fixedAtLeast;
};

constexpr Bars bars[] = {
    {CorrectionLanguage::english, 0.79}, {CorrectionLanguage::german, 0.80},  {CorrectionLanguage::french, 0.76},
    {CorrectionLanguage::spanish, 0.80}, {CorrectionLanguage::italian, 0.84}, {CorrectionLanguage::dutch, 0.80},
    {CorrectionLanguage::portuguese, 0.76},
};

Quality CorrectionQuality::measured(CorrectionLanguage language) {
  const std::string name(rawValue(language));
  return measured(language, fixtureLines("quality/" + name + "-correct.txt"),
                  typoFixture("quality/" + name + "-typos.tsv"));
}

// The words of `typed` and `intended` that differ, when the sentences
// differ in one stretch whose words are not as many on both sides (a word
// written as two, "alot": "a lot"): the stretch, as [first, typed end,
// intended end) of word indices.
struct Stretch {
  std::size_t first, typedEnd, intendedEnd;
};

Stretch differingStretch(const std::vector<std::u16string_view>& typed, const std::vector<std::u16string_view>& intended) {
  std::size_t first = 0;
  while (first < typed.size() && first < intended.size() && typed[first] == intended[first]) ++first;
  std::size_t tail = 0;
  while (tail < typed.size() - first && tail < intended.size() - first &&
         typed[typed.size() - 1 - tail] == intended[intended.size() - 1 - tail])
    ++tail;
  return {first, typed.size() - tail, intended.size() - tail};
}

std::string joined(const std::vector<std::u16string_view>& words, std::size_t first, std::size_t end) {
  std::u16string out;
  for (std::size_t i = first; i < end; ++i) out.append(i > first ? u" " : u"").append(words[i]);
  return text::toUtf8(out);
}

// The lines run through the corrector, with what went wrong printed.
Quality QualityRun::measured(CorrectionLanguage language, const std::vector<std::string>& correctLines,
                             const std::vector<Typo>& typos, Faults faults) {
  const std::string name(rawValue(language));
  Quality quality;

  for (const std::string& line : correctLines) {
    const std::u16string text = text::fromUtf8(line);
    const std::u16string result = corrected(text);
    ++quality.correct;
    if (result != text) {
      ++quality.correctChanged;
      quality.faults.push_back(fmt::format("changed: {} -> {}", line, text::toUtf8(result)));
    }
  }

  for (const Typo& typo : typos) {
    ++quality.typoSentences;
    const std::u16string result = corrected(typo.typed);
    const auto typed = text::splitAtWhitespace(typo.typed);
    const auto intended = text::splitAtWhitespace(typo.intended);
    const auto got = text::splitAtWhitespace(result);
    if (typed.size() != intended.size()) {
      // One word typed for two, or two for one: the stretch that differs.
      const Stretch stretch = differingStretch(typed, intended);
      const std::size_t before = stretch.first;
      const std::size_t after = intended.size() - stretch.intendedEnd;
      ++quality.typoWords;
      const std::string typedWords = joined(typed, stretch.first, stretch.typedEnd);
      const std::string intendedWords = joined(intended, stretch.first, stretch.intendedEnd);
      const bool restKept = got.size() >= before + after && std::equal(got.begin(), got.begin() + before, intended.begin()) &&
                            std::equal(got.end() - after, got.end(), intended.end() - after);
      if (restKept) {
        const std::string gotWords = joined(got, before, got.size() - after);
        if (test::sameWord(text::fromUtf8(gotWords), text::fromUtf8(intendedWords))) {
          ++quality.fixedExactly;
        } else if (gotWords == typedWords) {
          ++quality.leftAlone;
          quality.faults.push_back(fmt::format("left alone: {} (meant {})", typedWords, intendedWords));
        } else {
          ++quality.miscorrected;
          quality.faults.push_back(fmt::format("miscorrected: {} -> {} (meant {})", typedWords, gotWords, intendedWords));
        }
      } else {
        ++quality.wrongElsewhere;
        quality.faults.push_back(fmt::format("words moved: {} -> {}", text::toUtf8(typo.typed), text::toUtf8(result)));
      }
      continue;
    }
    if (got.size() != intended.size()) {
      ++quality.wrongElsewhere;
      quality.faults.push_back(fmt::format("words moved: {} -> {}", text::toUtf8(typo.typed), text::toUtf8(result)));
      continue;
    }
    for (std::size_t i = 0; i < intended.size(); ++i) {
      if (typed[i] == intended[i]) {
        if (got[i] == intended[i]) continue;
        ++quality.wrongElsewhere;
        quality.faults.push_back(fmt::format("wrong word: {} -> {} in {}", text::toUtf8(typed[i]),
                                             text::toUtf8(got[i]), text::toUtf8(typo.typed)));
        continue;
      }
      ++quality.typoWords;
      if (test::sameWord(got[i], intended[i])) {
        ++quality.fixedExactly;
      } else if (got[i] == typed[i]) {
        ++quality.leftAlone;
        quality.faults.push_back(fmt::format("left alone: {} (meant {})", text::toUtf8(typed[i]), text::toUtf8(intended[i])));
      } else {
        ++quality.miscorrected;
        quality.faults.push_back(fmt::format("miscorrected: {} -> {} (meant {})", text::toUtf8(typed[i]),
                                             text::toUtf8(got[i]), text::toUtf8(intended[i])));
      }
    }
  }

  std::cout << fmt::format(
      "{:<10} correct changed {}/{} ({:.1f} %); typo words {} in {} sentences: fixed exactly {} ({:.1f} %), left "
      "alone {}, miscorrected {}; words typed right but changed {}\n",
      name, quality.correctChanged, quality.correct, 100 * quality.changedShare(), quality.typoWords,
      quality.typoSentences, quality.fixedExactly, 100 * quality.fixedShare(), quality.leftAlone,
      quality.miscorrected, quality.wrongElsewhere);
  if (faults == Faults::printed)
    for (const std::string& fault : quality.faults) std::cout << "  " << fault << "\n";
  return quality;
}

TEST_P(CorrectionQuality, LeavesCorrectTextAloneAndFixesOnlyTheTypos) {
  const CorrectionLanguage language = GetParam();
  const Quality quality = measured(language);
  EXPECT_GE(quality.correct, 100);
  EXPECT_GE(quality.typoSentences, 100);
  EXPECT_LE(quality.changedShare(), 0.01) << "correct sentences changed";
  EXPECT_EQ(quality.wrongElsewhere, 0) << "words written wrong that were typed right";
  const auto bar = std::ranges::find(bars, language, &Bars::language);
  EXPECT_GE(quality.fixedShare(), bar->fixedAtLeast) << "typos fixed exactly";
}

TEST_P(CorrectionQuality, WithOnlyItsLanguageOnLeavesOtherLanguagesWordsAlone) {
  const CorrectionLanguage language = GetParam();
  enableOnly(language);
  const Quality quality = measured(language);
  // A rare word of another language is in no word list: «rebase» is a word
  // of no English dictionary and in no list.
  EXPECT_LE(quality.changedShare(), 0.01) << "correct sentences changed";
  EXPECT_LE(quality.wrongElsewhere, 1) << "words written wrong that were typed right";
  const auto bar = std::ranges::find(bars, language, &Bars::language);
  EXPECT_GE(quality.fixedShare(), bar->fixedAtLeast) << "typos fixed exactly";
}

// Aspell's first suggestion (in its normal search) for each mistyped word
// of the sentences: how many it gets exactly right.
int fixedByAspellFirst(CorrectionLanguage language, const std::vector<Typo>& typos) {
  static constexpr std::pair<CorrectionLanguage, const char*> dictionaries[] = {
      {CorrectionLanguage::english, "en_US"}, {CorrectionLanguage::german, "de_DE"},
      {CorrectionLanguage::french, "fr"},     {CorrectionLanguage::spanish, "es"},
      {CorrectionLanguage::italian, "it"},    {CorrectionLanguage::dutch, "nl"},
      {CorrectionLanguage::portuguese, "pt_PT"},
  };
  const auto aspell =
      platform::AspellSuggester::open(std::ranges::find(dictionaries, language, &std::pair<CorrectionLanguage, const char*>::first)->second,
                                      platform::AspellSearch::normal);
  if (!aspell) return 0;
  int fixed = 0;
  for (const Typo& typo : typos) {
    const auto typed = text::splitAtWhitespace(typo.typed);
    const auto intended = text::splitAtWhitespace(typo.intended);
    for (std::size_t i = 0; i < std::min(typed.size(), intended.size()); ++i) {
      if (typed[i] == intended[i]) continue;
      const auto suggestions = aspell->suggestions(trimmingNonAlphanumerics(typed[i]));
      fixed += !suggestions.empty() && suggestions.front() == trimmingNonAlphanumerics(intended[i]);
    }
  }
  return fixed;
}

// Common misspellings of one and two slips, each in a sentence, and those
// sentences written right; with every language on and with the sentences'
// alone, where the words of the others no longer hold a fix back.
TEST_P(CorrectionQuality, FixesMoreCommonMisspellingsThanAspellAndFewWrong) {
  const CorrectionLanguage language = GetParam();
  const auto typos = typoFixture("misspellings/" + std::string(rawValue(language)) + ".tsv");
  std::vector<std::string> intended;
  for (const Typo& typo : typos) intended.push_back(text::toUtf8(typo.intended));
  const int aspell = fixedByAspellFirst(language, typos);
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "only its language on" : "every language on");
    if (alone) enableOnly(language);
    const Quality quality = measured(language, intended, typos);
    std::cout << fmt::format("{:<10} Aspell's first suggestion fixed {} ({:.1f} %)\n", rawValue(language), aspell,
                             100.0 * aspell / quality.typoWords);
    EXPECT_GE(quality.typoWords, 150);
    EXPECT_LE(quality.changedShare(), 0.01) << "correct sentences changed";
    EXPECT_EQ(quality.wrongElsewhere, 0) << "words written wrong that were typed right";
    EXPECT_LE(quality.miscorrectedShare(), 0.05) << "misspellings replaced by a wrong word";
    EXPECT_GT(quality.fixedExactly, aspell) << "fixed exactly, beside Aspell's first suggestion";
  }
}

// A set of real misspellings people made, each in a sentence, made by
// data/real-misspellings/make-sets.py: a half the model may be tuned on,
// or the half held out from it.
struct RealSet {
  const char* name;  // the file's name
  CorrectionLanguage language;
  const char* locale;  // the preferred locale, which picks the variant suggested
  Faults faults;
};

void PrintTo(const RealSet& set, std::ostream* os) { *os << set.name; }

class RealMisspellings : public QualityRun, public testing::WithParamInterface<RealSet> {
 protected:
  RealMisspellings() : QualityRun({GetParam().locale}) {}
};

// The bars each set's figures must clear, as measured when the model was
// last tuned (a fault that lowers them shows; more fixes raise them): the
// share fixed exactly, replaced by a wrong word, of the sentences written
// right changed, and the words typed right changed in the sentences with
// a misspelling. Where the embedded model fixes fewer than a spell
// checker's first suggestion, it is that far behind still.
struct RealBars {
  std::string_view name;
  double fixedAtLeast, wrongAtMost, changedAtMost;
  int wrongElsewhereAtMost;
};

constexpr RealBars realBars[] = {
    {"english-tuning", 0.88, 0.035, 0.01, 2},         {"english-held-out", 0.86, 0.03, 0.01, 1},
    {"german-tuning", 0.88, 0.045, 0.015, 1},         {"german-held-out", 0.87, 0.01, 0.01, 3},
    {"french-tuning", 0.94, 0.01, 0.01, 1},            {"french-held-out", 0.85, 0.01, 0.01, 2},
    {"spanish-tuning", 0.84, 0.015, 0.01, 2},         {"spanish-held-out", 0.84, 0.02, 0.02, 3},
    {"italian-tuning", 0.99, 0.03, 0.01, 1},          {"italian-held-out", 0.89, 0.04, 0.01, 3},
    {"dutch-tuning", 0.95, 0.035, 0.01, 1},           {"dutch-held-out", 0.84, 0.035, 0.01, 1},
    {"portuguese-br-tuning", 0.72, 0.03, 0.015, 5},   {"portuguese-br-held-out", 0.67, 0.05, 0.01, 3},
    {"portuguese-pt-tuning", 0.72, 0.035, 0.01, 1},     {"portuguese-pt-held-out", 0.67, 0.045, 0.01, 2},
};

// Real misspellings, each in its sentence, and those sentences written
// right: the share fixed exactly and replaced by another word, and the
// sentences written right left alone. (bench_on_device_corrector puts the
// same sets to Hunspell's and Aspell's first suggestion.)
TEST_P(RealMisspellings, KeepTheirFigures) {
  const RealSet& set = GetParam();
  const auto typos = typoFixture(std::string("real-misspellings/") + set.name + ".tsv");
  std::vector<std::string> intended;
  for (const Typo& typo : typos) intended.push_back(text::toUtf8(typo.intended));
  const Quality quality = measured(set.language, intended, typos, set.faults);
  auto percent = [&](int count) { return 100.0 * count / quality.typoWords; };
  std::cout << fmt::format("{:<24} exact / wrong word: {:.1f} / {:.1f} %; sentences written right changed {}/{}\n",
                           set.name, percent(quality.fixedExactly), percent(quality.miscorrected),
                           quality.correctChanged, quality.correct);
  const RealBars& bar = *std::ranges::find(realBars, std::string_view(set.name), &RealBars::name);
  EXPECT_GE(quality.fixedShare(), bar.fixedAtLeast) << "fixed exactly";
  EXPECT_LE(quality.miscorrectedShare(), bar.wrongAtMost) << "misspellings replaced by a wrong word";
  EXPECT_LE(quality.changedShare(), bar.changedAtMost) << "sentences written right changed";
  EXPECT_LE(quality.wrongElsewhere, bar.wrongElsewhereAtMost) << "words written wrong that were typed right";
}

constexpr RealSet realSets[] = {
    {"english-tuning", CorrectionLanguage::english, "en_US", Faults::printed},
    {"english-held-out", CorrectionLanguage::english, "en_US", Faults::counted},
    {"german-tuning", CorrectionLanguage::german, "de_DE", Faults::printed},
    {"german-held-out", CorrectionLanguage::german, "de_DE", Faults::counted},
    {"french-tuning", CorrectionLanguage::french, "fr_FR", Faults::printed},
    {"french-held-out", CorrectionLanguage::french, "fr_FR", Faults::counted},
    {"spanish-tuning", CorrectionLanguage::spanish, "es_ES", Faults::printed},
    {"spanish-held-out", CorrectionLanguage::spanish, "es_ES", Faults::counted},
    {"italian-tuning", CorrectionLanguage::italian, "it_IT", Faults::printed},
    {"italian-held-out", CorrectionLanguage::italian, "it_IT", Faults::counted},
    {"dutch-tuning", CorrectionLanguage::dutch, "nl_NL", Faults::printed},
    {"dutch-held-out", CorrectionLanguage::dutch, "nl_NL", Faults::counted},
    {"portuguese-br-tuning", CorrectionLanguage::portuguese, "pt_BR", Faults::printed},
    {"portuguese-br-held-out", CorrectionLanguage::portuguese, "pt_BR", Faults::counted},
    {"portuguese-pt-tuning", CorrectionLanguage::portuguese, "pt_PT", Faults::printed},
    {"portuguese-pt-held-out", CorrectionLanguage::portuguese, "pt_PT", Faults::counted},
};

INSTANTIATE_TEST_SUITE_P(Sets, RealMisspellings, testing::ValuesIn(realSets), [](const auto& info) {
  std::string name = info.param.name;
  std::ranges::replace(name, '-', '_');
  return name;
});

// Real grammar and other slips, held apart from those the rules were tuned
// on (data/real-grammar/make-sets.py: a grammar checker's rule examples),
// each with the sentences it may be fixed to, and sentences written right;
// with the bars their figures must clear, as last measured: the share of
// slips fixed exactly and changed otherwise, and of the sentences written
// right changed (a capital on the first letter aside). Only the figures are
// printed. (bench_grammar_slips puts the same sets to Hunspell's and Aspell's
// first suggestion and to the grammar checkers.)
struct RealGrammarSet {
  CorrectionLanguage language;
  double fixedAtLeast, changedOtherwiseAtMost, cleanChangedAtMost;
};

void PrintTo(const RealGrammarSet& set, std::ostream* os) { *os << rawValue(set.language); }

class RealGrammarSlips : public QualityRun, public testing::WithParamInterface<RealGrammarSet> {};

TEST_P(RealGrammarSlips, KeepTheirFigures) {
  const RealGrammarSet& set = GetParam();
  const std::string name(rawValue(set.language));
  auto changed = [](const std::u16string& before, const std::u16string& after) {
    return after != before && after != text::withFirstCharacterUppercased(before);
  };
  int slips = 0, fixed = 0, changedOtherwise = 0, clean = 0, cleanChanged = 0;
  for (const std::string& line : fixtureLines("real-grammar/" + name + ".tsv")) {
    const std::vector<std::u16string> columns = test::tabColumns(line);
    const std::u16string result = corrected(columns.front());
    if (columns.size() == 2 && columns[1] == columns[0]) {
      ++clean;
      cleanChanged += changed(columns[0], result);
      continue;
    }
    ++slips;
    const bool intended = std::any_of(columns.begin() + 1, columns.end(),
                                      [&](const std::u16string& sentence) { return !changed(sentence, result); });
    fixed += intended;
    changedOtherwise += !intended && changed(columns[0], result);
  }
  const double fixedShare = static_cast<double>(fixed) / slips;
  const double changedOtherwiseShare = static_cast<double>(changedOtherwise) / slips;
  const double cleanChangedShare = static_cast<double>(cleanChanged) / clean;
  std::cout << fmt::format("{:<10} real slips {}: fixed exactly {:.1f} %, changed otherwise {:.1f} %; "
                           "sentences written right changed {}/{}\n",
                           name, slips, 100 * fixedShare, 100 * changedOtherwiseShare, cleanChanged, clean);
  EXPECT_GE(fixedShare, set.fixedAtLeast) << "fixed exactly";
  EXPECT_LE(changedOtherwiseShare, set.changedOtherwiseAtMost) << "changed, but not as intended";
  EXPECT_LE(cleanChangedShare, set.cleanChangedAtMost) << "sentences written right changed";
}

constexpr RealGrammarSet realGrammarSets[] = {
    {CorrectionLanguage::english, 0.2, 0.01, 0.008},
    {CorrectionLanguage::german, 0.02, 0.031, 0.03},
    {CorrectionLanguage::french, 0.019, 0.02, 0.022},
    {CorrectionLanguage::spanish, 0.12, 0.01, 0.01},
    {CorrectionLanguage::italian, 0.09, 0.01, 0.01},
    {CorrectionLanguage::dutch, 0.066, 0.023, 0.01},
    {CorrectionLanguage::portuguese, 0.07, 0.01, 0.01},
};

INSTANTIATE_TEST_SUITE_P(Sets, RealGrammarSlips, testing::ValuesIn(realGrammarSets),
                         [](const auto& info) { return std::string(rawValue(info.param.language)); });

TEST_P(CorrectionQuality, ReadsSentencesOfThreeWordsOrMoreAsTheirLanguage) {
  const CorrectionLanguage language = GetParam();
  const LanguageDetector detector{.enabled = everyLanguage()};
  int sentences = 0;
  int read = 0;
  for (const std::string& line : fixtureLines("quality/" + std::string(rawValue(language)) + "-correct.txt")) {
    const std::u16string text = text::fromUtf8(line);
    if (text::splitAtWhitespace(text).size() < 3) continue;
    ++sentences;
    const LanguageDetection detection = detector.detect(text, std::nullopt);
    if (detection.language == language) {
      ++read;
    } else {
      std::cout << fmt::format("  read as {}: {}\n", detection.language ? rawValue(*detection.language) : "nothing", line);
    }
  }
  std::cout << fmt::format("{:<10} read as their language: {}/{} ({:.1f} %)\n", rawValue(language), read, sentences,
                           100.0 * read / sentences);
  // Mixed lines ("Lance npm install puis npm run build.") and sign-offs with
  // a name ("Hasta pronto, Tom") are what remains read as another language.
  EXPECT_GE(static_cast<double>(read) / sentences, 0.97);
}

INSTANTIATE_TEST_SUITE_P(Languages, CorrectionQuality, testing::ValuesIn(allCases<CorrectionLanguage>()),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

}  // namespace
}  // namespace quellmar
