/*
 * Maps each correction rule to a fixed English title, returned as a view of a string literal and
 * so valid for the whole run.
 */
#include "pipeline/CorrectionRule.h"

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

std::string_view title(CorrectionRule rule, CorrectionLanguage language) {
  switch (rule) {
    case CorrectionRule::spacing: return "Spacing";
    case CorrectionRule::capitalisation: return "Sentence capitals";
    case CorrectionRule::nounCapitalisation:
      // The only title that depends on the language: french, for example, gives "Names and
      // places".
      return language == CorrectionLanguage::german ? "Noun capitals" : "Names and places";
    case CorrectionRule::commas: return "Commas";
    case CorrectionRule::sentenceEndings: return "Sentence endings";
    case CorrectionRule::otherPunctuation: return "Other punctuation";
    case CorrectionRule::apostrophes: return "Apostrophes";
    case CorrectionRule::umlauts: return "Umlauts";
    case CorrectionRule::typos: return "Typos";
    case CorrectionRule::grammar: return "Grammar";
  }
  // Reached only by a value outside the enumeration, which gets an empty title.
  return {};
}

}  // namespace quellmar
