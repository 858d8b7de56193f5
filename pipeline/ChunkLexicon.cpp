/*
 * Remembers the spell checker's answers in two maps keyed by language and word. `writes` goes
 * through `knows` first, and the two searches of other languages go through these methods in turn,
 * so a word looked up by one is already answered for the next.
 */
#include "pipeline/ChunkLexicon.h"

#include "pipeline/SpellCheck.h"

namespace quellmar {

ChunkLexicon::ChunkLexicon(LanguageSet corrected, CorrectionLanguage chunkLanguage) : corrected_(std::move(corrected)) {
  // The chunk's own language has to answer from its dictionary even if the caller's set lacks it.
  corrected_.insert(chunkLanguage);
}

bool ChunkLexicon::knows(std::u16string_view word, CorrectionLanguage language) {
  Key key{language, std::u16string(word)};
  if (const auto found = known_.find(key); found != known_.end()) return found->second;
  const bool known = corrects(language) ? isKnownWord(word, language) : isListedWord(word, language);
  // The key owns a copy of the word, so the caller's view may end. A false is kept as well,
  // sparing unknown words a second lookup.
  return known_.emplace(std::move(key), known).first->second;
}

bool ChunkLexicon::writes(std::u16string_view word, CorrectionLanguage language) {
  if (!knows(word, language)) return false;
  if (!corrects(language)) return true;
  Key key{language, std::u16string(word)};
  if (const auto found = written_.find(key); found != written_.end()) return found->second;
  return written_.emplace(std::move(key), wordFrequency(word, language) > 0).first->second;
}

bool ChunkLexicon::knowsElsewhere(std::u16string_view word, CorrectionLanguage language) {
  // Stops at the first language that knows the word, leaving the rest unasked.
  for (CorrectionLanguage other : allCases<CorrectionLanguage>())
    if (other != language && knows(word, other)) return true;
  return false;
}

std::vector<CorrectionLanguage> ChunkLexicon::writersElsewhere(std::u16string_view word, CorrectionLanguage language) {
  std::vector<CorrectionLanguage> writers;
  for (CorrectionLanguage other : allCases<CorrectionLanguage>())
    if (other != language && writes(word, other)) writers.push_back(other);
  return writers;
}

}  // namespace quellmar
