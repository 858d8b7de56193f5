#include "pipeline/LanguageDetector.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <string>

#include "pipeline/EditGuardrail.h"
#include "pipeline/SpellCheck.h"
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

// How likely the word is in the language, as the log of its frequency: a
// word of the dictionary without a count is taken as rare, an unknown word as
// rarer still.
double logFrequency(std::u16string_view word, CorrectionLanguage language) {
  // Per million words: the counts stop near one in a million.
  constexpr double knownButRare = 0.2;
  constexpr double unknown = 0.002;
  const double perMillion = wordFrequency(word, language);
  return std::log10(perMillion > 0 ? perMillion : isKnownWord(word, language) ? knownButRare : unknown);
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
    if (isEnabled(*read)) return {*read, false};
    const auto better = wordBasedChoice(text, *read);
    if (!better) return {*read, true};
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
  std::optional<CorrectionLanguage> best;
  std::pair<double, double> bestEvidence{0, 0};  // likelihood, then the recogniser's probability
  for (CorrectionLanguage language : enabled) {
    if (!spellCheckerLanguage(language)) continue;
    double likelihood = 0;
    for (const std::u16string& word : words) likelihood += logFrequency(word, language);
    // On equal evidence the recogniser's reading wins, then its likelier
    // hypothesis, then the earlier enabled language.
    const double probability = language == read ? 1.0 : probabilityOf(language, hypotheses).value_or(0);
    const std::pair evidence{likelihood, probability};
    if (!best || evidence > bestEvidence) {
      best = language;
      bestEvidence = evidence;
    }
  }
  return best;
}

std::optional<CorrectionLanguage> LanguageDetector::wordBasedChoice(std::u16string_view text,
                                                                    CorrectionLanguage read) const {
  const auto readFraction = knownWordFraction(text, read);
  if (!readFraction) return std::nullopt;
  std::optional<CorrectionLanguage> best;
  double bestFraction = 0;
  for (CorrectionLanguage language : enabled) {
    const auto fraction = knownWordFraction(text, language);
    if (fraction && (!best || *fraction > bestFraction)) {
      best = language;
      bestFraction = *fraction;
    }
  }
  if (best && bestFraction > *readFraction) return best;
  return std::nullopt;
}

}  // namespace quellmar
