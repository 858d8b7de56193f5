#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "platform/language/LanguageRecognizer.h"

namespace quellmar {

// How a text is read.
struct LanguageDetection {
  std::optional<CorrectionLanguage> language;
  // The text is to be skipped: read as a language that is not enabled, or
  // unreadable with nothing enabled. When false, `language` is enabled.
  bool notEnabled = false;
  friend bool operator==(const LanguageDetection&, const LanguageDetection&) = default;
};

// Reads texts with the platform's recogniser, limited to the seven
// languages, in favour of the enabled ones.
struct LanguageDetector {
  // The switched-on languages; the first is the fallback.
  std::vector<CorrectionLanguage> enabled;

  // A new recogniser for every call. `hint` is the language read for the
  // whole text, for a chunk of it.
  LanguageDetection detect(std::u16string_view text, std::optional<CorrectionLanguage> hint) const;

  // An enabled language that knows a greater share of the text's words than
  // `read` does, by more than `margin`; on equal shares the earlier enabled
  // language. None when the spell checker cannot tell.
  std::optional<CorrectionLanguage> wordBasedChoice(std::u16string_view text, CorrectionLanguage read,
                                                    double margin = 0) const;

  // When the recogniser is unsure or reads nothing: the enabled language in
  // which the text's words are likeliest (the product of their frequencies,
  // so that the common words of a language, its articles and prepositions,
  // outweigh the names and code words a line borrows; a word the language
  // does not know counts as a slip of its likeliest common word, so that a
  // typo tells two close languages apart: "llegr" is Spanish), the recogniser's
  // reading `read` on equal evidence and then the likelier hypothesis; none
  // when the spell checker knows no enabled language or no word has a letter.
  std::optional<CorrectionLanguage> knownWordsChoice(std::u16string_view text, std::optional<CorrectionLanguage> read,
                                                     const std::vector<platform::LanguageHypothesis>& hypotheses) const;

  friend bool operator==(const LanguageDetector&, const LanguageDetector&) = default;
};

}  // namespace quellmar
