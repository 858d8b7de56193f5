#include "pipeline/LanguageDetector.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <string>

#include "pipeline/EditGuardrail.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/TypoCost.h"
#include "platform/language/LanguageRecognizer.h"
#include "platform/log/Logger.h"

namespace quellmar {

namespace {

std::optional<double> probabilityOf(CorrectionLanguage language,
                                    const std::vector<platform::LanguageHypothesis>& hypotheses) {
  for (const auto& hypothesis : hypotheses)
    if (hypothesis.language == nlLanguage(language)) return hypothesis.probability;
  return std::nullopt;
}

// Per million words: the counts stop near one in a million. A word of the
// dictionary without a count is taken as rare, an unknown word as rarer
// still.
constexpr double knownButRare = 0.2;
constexpr double unknown = 0.002;

// The share of a text's words another language must know beyond the
// reading the recogniser is sure of to overrule it.
constexpr double clearlyMoreWords = 0.2;

// How likely a word unknown to the language is as a slip of one of its
// words: the log of the likeliest candidate's frequency, ten thousand times
// less for each whole slip of its typoCost, and never below an unknown word.
double logSlipFrequency(std::u16string_view word, CorrectionLanguage language) {
  constexpr double tenfoldsPerSlip = 4;
  double likeliest = std::log10(unknown);
  for (const std::u16string& candidate : spellingSuggestions(word, language)) {
    // A slip costs nothing or more: a candidate no more common than the
    // likeliest so far cannot beat it.
    const double perMillion = wordFrequency(candidate, language);
    if (perMillion <= 0 || std::log10(perMillion) <= likeliest) continue;
    if (const auto cost = typoCost(word, candidate, language))
      likeliest = std::max(likeliest, std::log10(perMillion) - tenfoldsPerSlip * *cost);
  }
  return likeliest;
}

}  // namespace

LanguageDetection LanguageDetector::detect(std::u16string_view text, std::optional<CorrectionLanguage> hint) const {
  auto isEnabled = [&](CorrectionLanguage language) { return std::ranges::find(enabled, language) != enabled.end(); };
  const bool hintIsEnabled = hint && isEnabled(*hint);

  auto recognizer = platform::makeLanguageRecognizer();
  std::vector<std::string> constraints;
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) constraints.emplace_back(nlLanguage(language));
  recognizer->setLanguageConstraints(std::move(constraints));
  recognizer->processString(text);
  const auto dominant = recognizer->dominantLanguage();
  const auto read = dominant ? languageOfCode(*dominant) : std::nullopt;

  if (!read) {
    if (hintIsEnabled) return {*hint, false};
    if (const auto byWords = knownWordsChoice(text, std::nullopt, {})) return {*byWords, false};
    if (!enabled.empty()) return {enabled.front(), false};
    return {std::nullopt, true};
  }

  const auto hypotheses = recognizer->languageHypotheses(7);
  if (const auto probability = probabilityOf(*read, hypotheses); probability && *probability >= 0.5) {
    // A slip can make the recogniser sure of a plainly wrong reading ("par
    // alleurs" read as English): a language that knows clearly more of the
    // words is the text's then.
    const auto better = wordBasedChoice(text, *read, isEnabled(*read) ? clearlyMoreWords : 0);
    if (!better) return {*read, !isEnabled(*read)};
    platform::Logger::app().info("Read as {}, but more of its words are {}", rawValue(*read), rawValue(*better));
    return {*better, false};
  }

  if (hintIsEnabled) return {*hint, false};
  if (enabled.empty()) return {*read, true};
  if (const auto byWords = knownWordsChoice(text, *read, hypotheses)) return {*byWords, false};
  if (isEnabled(*read)) return {*read, false};
  CorrectionLanguage choice = enabled.front();
  double choiceProbability = probabilityOf(choice, hypotheses).value_or(0);
  for (CorrectionLanguage language : enabled | std::views::drop(1)) {
    const auto probability = probabilityOf(language, hypotheses);
    if (probability && *probability > choiceProbability) {
      choice = language;
      choiceProbability = *probability;
    }
  }
  return {choice, false};
}

std::optional<CorrectionLanguage> LanguageDetector::knownWordsChoice(
    std::u16string_view text, std::optional<CorrectionLanguage> read,
    const std::vector<platform::LanguageHypothesis>& hypotheses) const {
  // Links, addresses and code say nothing of the language around them. The
  // word counts hold no words of one letter.
  std::vector<std::u16string> words;
  for (const std::u16string& piece : EditGuardrail::letterWords(text)) {
    std::u16string word = trimmingNonAlphanumerics(piece);
    if (!word.empty()) words.push_back(std::move(word));
  }
  if (words.empty()) return std::nullopt;
  // What the word counts say of each language: each word's log frequency
  // (none where the counts do not hold it) and the least and most its words
  // can weigh, as those the counts do not hold are known or not.
  struct Counted {
    CorrectionLanguage language;
    std::vector<std::optional<double>> logCounts;
    double atLeast = 0, atMost = 0;
  };
  std::vector<Counted> counted;
  for (CorrectionLanguage language : enabled) {
    if (!spellCheckerLanguage(language)) continue;
    Counted c{language};
    for (const std::u16string& word : words) {
      const double perMillion = wordFrequency(word, language);
      const auto logCount = perMillion > 0 ? std::optional(std::log10(perMillion)) : std::nullopt;
      c.logCounts.push_back(logCount);
      c.atLeast += logCount.value_or(std::log10(unknown));
      c.atMost += logCount.value_or(std::log10(knownButRare));
    }
    counted.push_back(std::move(c));
  }
  if (counted.empty()) return std::nullopt;
  // A word a language does not know counts as a slip of its likeliest common
  // word, so that a typo tells close languages apart; asked only of the
  // languages near the lead, as each asks for the word's candidates.
  constexpr double contention = 3;
  // A language below the lead by more than that, whichever of its words it
  // knows, neither leads nor wins: its words need no checking.
  const double leadAtLeast = std::ranges::max(counted, {}, &Counted::atLeast).atLeast;
  struct Evidence {
    CorrectionLanguage language;
    double likelihood = 0;
    std::vector<std::u16string_view> unknownWords;
  };
  std::vector<Evidence> evidence;
  for (const Counted& c : counted) {
    if (c.atMost < leadAtLeast - contention) continue;
    Evidence e{c.language};
    for (std::size_t i = 0; i < words.size(); ++i) {
      const auto likelihood = c.logCounts[i]                        ? c.logCounts[i]
                              : isKnownWord(words[i], c.language) ? std::optional(std::log10(knownButRare))
                                                                  : std::nullopt;
      e.likelihood += likelihood.value_or(std::log10(unknown));
      if (!likelihood) e.unknownWords.push_back(words[i]);
    }
    evidence.push_back(std::move(e));
  }
  const double lead = std::ranges::max(evidence, {}, &Evidence::likelihood).likelihood;
  for (Evidence& e : evidence) {
    if (e.likelihood < lead - contention) continue;
    for (std::u16string_view word : e.unknownWords)
      e.likelihood += logSlipFrequency(word, e.language) - std::log10(unknown);
  }
  std::optional<CorrectionLanguage> best;
  std::pair<double, double> bestEvidence{0, 0};  // likelihood, then the recogniser's probability
  for (const Evidence& e : evidence) {
    // On equal evidence the recogniser's reading wins, then its likelier
    // hypothesis, then the earlier enabled language.
    const double probability = e.language == read ? 1.0 : probabilityOf(e.language, hypotheses).value_or(0);
    const std::pair candidate{e.likelihood, probability};
    if (!best || candidate > bestEvidence) {
      best = e.language;
      bestEvidence = candidate;
    }
  }
  return best;
}

std::optional<CorrectionLanguage> LanguageDetector::wordBasedChoice(std::u16string_view text, CorrectionLanguage read,
                                                                    double margin) const {
  const auto readFraction = knownWordFraction(text, read);
  // No language knows more than every word: the others need no asking then.
  if (!readFraction || *readFraction + margin >= 1) return std::nullopt;
  std::optional<CorrectionLanguage> best;
  double bestFraction = 0;
  for (CorrectionLanguage language : enabled) {
    const auto fraction = knownWordFraction(text, language);
    if (fraction && (!best || *fraction > bestFraction)) {
      best = language;
      bestFraction = *fraction;
    }
  }
  if (best && bestFraction > *readFraction + margin) return best;
  return std::nullopt;
}

}  // namespace quellmar
