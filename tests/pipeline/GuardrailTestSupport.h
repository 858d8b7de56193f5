/*
 * Builds edits and runs reviews with short calls for the guardrail tests. Edits come either from
 * plain offsets or from a text with the replaced stretch marked in it, and a review fills in
 * permissive defaults for whatever a test does not care about.
 */
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestCaseName.h"
#include "TextEditPrinting.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/TextEdit.h"

namespace quellmar {

inline void PrintTo(CorrectionRule rule, std::ostream* os) { *os << rawValue(rule); }

// A text with the stretch an edit replaces marked as ⟦original⟧.
struct MarkedEdit {
  // The text without its marks; the range of the edit refers to this one.
  std::u16string text;
  TextEdit edit;
};

// Takes the first mark of each kind. "see ⟦teh⟧ cat" with "the" gives the text "see teh cat" and
// an edit from 4 to 7. Marks with nothing between them give an insertion.
inline MarkedEdit markedEdit(std::u16string_view marked, std::u16string_view replacement) {
  const std::size_t open = marked.find(u'⟦');
  const std::size_t close = marked.find(u'⟧');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
    throw std::invalid_argument("the text marks no edit");
  std::u16string text(marked.substr(0, open));
  const std::u16string original(marked.substr(open + 1, close - open - 1));
  text += original;
  text += marked.substr(close + 1);
  // Dropping the opening mark moves the original to where that mark stood, so `open` is its start
  // in the finished text too.
  return {text, TextEdit{{open, open + original.size()}, original, std::u16string(replacement)}};
}

inline constexpr auto kRuleCases = allCases<CorrectionRule>();
// The array is a compile-time constant, so it is ready when this set is built at start-up.
inline const RuleSet kAllRules{kRuleCases.begin(), kRuleCases.end()};

// The offsets are taken as given: a caller has to make the end match the start plus the length of
// the original where the text matters.
inline TextEdit edit(std::size_t start, std::size_t end, std::u16string original, std::u16string replacement) {
  return {{start, end}, std::move(original), std::move(replacement)};
}

// The review of `edits`, by default with every rule allowed, nothing
// protected, in English.
inline EditGuardrail::Review reviewed(const std::vector<TextEdit>& edits, std::u16string_view text,
                                      const RuleSet& allowed = kAllRules,
                                      const std::vector<text::Range>& protectedRanges = {},
                                      std::optional<CorrectionLanguage> language = CorrectionLanguage::english) {
  return EditGuardrail::review(edits, text, allowed, protectedRanges, language);
}

}  // namespace quellmar
