/*
 * Keeps a run's languages free of duplicates and reduces its refusals to a single sentence when
 * they agree.
 */
#include "pipeline/CorrectionOutcome.h"

#include <algorithm>

namespace quellmar {

void CorrectionOutcome::addLanguage(CorrectionLanguage language) {
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
}

std::optional<std::string> CorrectionOutcome::commonRefusalMessage(const std::vector<CorrectionNote>& notes) {
  std::optional<std::string> common;
  for (const CorrectionNote& note : notes) {
    if (!note.refusal) return std::nullopt;
    std::string sentence = note.refusal->message();
    // The sentences are compared, not the refusals, so refusals that differ but read the same
    // still agree.
    if (common && *common != sentence) return std::nullopt;
    common = std::move(sentence);
  }
  return common;
}

}  // namespace quellmar
