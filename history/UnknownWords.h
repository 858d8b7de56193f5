#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "platform/observation/Observable.h"
#include "platform/text/CanonicalOrder.h"

namespace quellmar {

// Counts, in memory, the words the user types that the spell checker does
// not know, so that the settings can offer the ones that keep coming back.
// Lives on the main thread.
class UnknownWords {
 public:
  // Word as typed (capitals included) to the number of runs it was seen in.
  using Counts = std::map<std::u16string, int, text::CanonicalLess>;
  using Words = std::set<std::u16string, text::CanonicalLess>;

  static constexpr std::size_t distinctWordsPerCall = 200;
  static constexpr std::size_t maximumKeys = 500;
  static constexpr int candidateCount = 5;

  UnknownWords() = default;
  UnknownWords(const UnknownWords&) = delete;
  UnknownWords& operator=(const UnknownWords&) = delete;

  // The longest runs of letters, "-" and "'" (U+0027) in `text`; everything
  // else, U+2019 included, separates words.
  static std::vector<std::u16string> words(std::u16string_view text);

  // Counts each unknown word of `text` once, at its first unknown
  // occurrence as typed, whatever its capitals: at most 200 distinct words,
  // words of three characters or more, and new keys only while fewer than
  // 500 are kept. Does nothing without a language.
  void record(std::u16string_view text, std::optional<CorrectionLanguage> language);

  // Words counted at least five times, neither dismissed nor learned since,
  // most counted first, then capitals before lower case.
  std::vector<std::u16string> candidates() const;

  // Stops offering `word` as written; its count goes on.
  void dismiss(std::u16string word);

  const platform::Observable<Counts>& counts() const { return counts_; }
  const platform::Observable<Words>& dismissed() const { return dismissed_; }

 private:
  platform::Observable<Counts> counts_;
  platform::Observable<Words> dismissed_;
};

}  // namespace quellmar
