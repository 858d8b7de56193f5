#include "pipeline/LanguageDetector.h"

#include <algorithm>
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
  // Links, addresses and code say nothing of the language around them.
  std::u16string words;
  for (const std::u16string& word : EditGuardrail::letterWords(text)) words += word + u' ';
  std::optional<CorrectionLanguage> best;
  std::pair<double, double> bestEvidence{0, 0};  // known share, then the recogniser's probability
  for (CorrectionLanguage language : enabled) {
    const auto fraction = knownWordFraction(words, language);
    if (!fraction) continue;
    // On equal shares the recogniser's reading wins, then its likelier
    // hypothesis, then the earlier enabled language.
    const double probability = language == read ? 1.0 : probabilityOf(language, hypotheses).value_or(0);
    const std::pair evidence{*fraction, probability};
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
