#include "pipeline/ChunkLexicon.h"

#include <algorithm>
#include <ranges>

#include "pipeline/SpellCheck.h"

namespace quellmar {

ChunkLexicon::ChunkLexicon(LanguageSet corrected, CorrectionLanguage chunkLanguage) : corrected_(std::move(corrected)) {
  corrected_.insert(chunkLanguage);
}

bool ChunkLexicon::knows(std::u16string_view word, CorrectionLanguage language) {
  Key key{language, std::u16string(word)};
  if (const auto found = known_.find(key); found != known_.end()) return found->second;
  const bool known = corrects(language) ? isKnownWord(word, language) : isListedWord(word, language);
  return known_.emplace(std::move(key), known).first->second;
}

bool ChunkLexicon::writes(std::u16string_view word, CorrectionLanguage language) {
  if (!knows(word, language)) return false;
  if (!corrects(language)) return true;
  Key key{language, std::u16string(word)};
  if (const auto found = written_.find(key); found != written_.end()) return found->second;
  return written_.emplace(std::move(key), wordFrequency(word, language) > 0).first->second;
}

std::vector<CorrectionLanguage> ChunkLexicon::knowersElsewhere(std::u16string_view word, CorrectionLanguage language) {
  std::vector<CorrectionLanguage> knowers;
  for (CorrectionLanguage other : allCases<CorrectionLanguage>())
    if (other != language && knows(word, other)) knowers.push_back(other);
  return knowers;
}

bool ChunkLexicon::knowsElsewhere(std::u16string_view word, CorrectionLanguage language) {
  return !knowersElsewhere(word, language).empty();
}

std::vector<CorrectionLanguage> ChunkLexicon::writersElsewhere(std::u16string_view word, CorrectionLanguage language) {
  std::vector<CorrectionLanguage> writers;
  for (CorrectionLanguage other : allCases<CorrectionLanguage>())
    if (other != language && writes(word, other)) writers.push_back(other);
  return writers;
}

std::vector<CorrectionLanguage> chunkReadings(const std::vector<std::u16string_view>& words,
                                              CorrectionLanguage language, ChunkLexicon& lexicon) {
  std::vector<CorrectionLanguage> candidates{language};
  for (CorrectionLanguage other : lexicon.corrected())
    if (other != language) candidates.push_back(other);
  struct Tally {
    CorrectionLanguage language;
    std::size_t known = 0, foreign = 0;
  };
  std::vector<Tally> tallies;
  for (CorrectionLanguage candidate : candidates) {
    Tally tally{candidate};
    for (std::u16string_view word : words) {
      if (lexicon.knows(word, candidate)) ++tally.known;
      else if (!lexicon.writersElsewhere(word, candidate).empty()) ++tally.foreign;
    }
    tallies.push_back(tally);
  }
  std::vector<CorrectionLanguage> readings;
  auto plausible = [](const Tally& tally) { return tally.foreign == 0 || tally.known > tally.foreign; };
  if (words.empty() || !plausible(tallies.front())) return readings;
  readings.push_back(language);
  for (const Tally& tally : tallies | std::views::drop(1))
    if (tally.known >= tallies.front().known && tally.known > 0 && plausible(tally)) readings.push_back(tally.language);
  return readings;
}

}  // namespace quellmar
