#pragma once

#include "platform/language/LanguageRecognizer.h"

namespace quellmar::platform {

// The recogniser on CLD2 (its full tables).
//
// CLD2 reads a text in chunks and reports up to three languages with the
// percentage of the text's letters read as each, and whether it vouches for
// the reading (its "reliable" flag: the best language scored clearly above
// the next). The hypotheses are those of the three that the constraints
// allow. When CLD2 vouches for the reading of a text of 50 letters or more,
// each has its share of the allowed readings (one language read throughout
// has 1). Otherwise each has its percentage of the whole text times 0.49,
// so that a short or ambiguous text is never read as sure. When none of the
// three is allowed, the text is read again with the allowed languages
// boosted (CLD2's content-language hint), and that reading counts as not
// vouched for. The figures are CLD2's own; nothing is tuned to a test set.
class Cld2LanguageRecognizer final : public LanguageRecognizer {
 public:
  void setLanguageConstraints(std::vector<std::string> languages) override;
  void processString(std::u16string_view text) override;
  std::optional<std::string> dominantLanguage() const override;
  std::vector<LanguageHypothesis> languageHypotheses(std::size_t maximum) const override;

 private:
  std::vector<std::string> constraints_;
  std::vector<LanguageHypothesis> hypotheses_;  // most likely first
};

}  // namespace quellmar::platform
