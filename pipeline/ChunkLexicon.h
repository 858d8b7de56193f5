#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// The spell checker's answers about the words of one chunk, asked once per
// word and language: a chunk's unknown words are looked up in every
// language, and more than once. A language not corrected answers from its
// word list (isListedWord), so that its dictionary is never loaded.
class ChunkLexicon {
 public:
  // `corrected` with the chunk's language.
  ChunkLexicon(LanguageSet corrected, CorrectionLanguage chunkLanguage);

  // isKnownWord, or isListedWord in a language not corrected.
  bool knows(std::u16string_view word, CorrectionLanguage language);

  // Whether the language writes the word in everyday text: it knows the word
  // and its word counts hold it. A language not corrected knows only the
  // words its counts hold. A word a dictionary knows but nobody writes (an
  // inflection its rules allow, a rare term) is likelier a slip of a word
  // of the text's language than that language meant.
  bool writes(std::u16string_view word, CorrectionLanguage language);

  // Whether a language other than `language` knows the word.
  bool knowsElsewhere(std::u16string_view word, CorrectionLanguage language);

  // The languages other than `language` that write the word.
  std::vector<CorrectionLanguage> writersElsewhere(std::u16string_view word, CorrectionLanguage language);

 private:
  bool corrects(CorrectionLanguage language) const { return corrected_.contains(language); }

  using Key = std::pair<CorrectionLanguage, std::u16string>;

  LanguageSet corrected_;
  std::map<Key, bool> known_;
  std::map<Key, bool> written_;
};

}  // namespace quellmar
