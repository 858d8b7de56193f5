#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/GrammarText.h"
#include "pipeline/TextEdit.h"

// The curated grammar and apostrophe rules of the on-device model: for each
// language the slips people type most, each rule fixing only where the words
// around it leave no doubt ("its ready" → "it's ready", "should of" → "should
// have", "The the" → "The", "j ai" → "j'ai", "ellos come" → "ellos comen").
// A rule is tagged with the kinds of correction its change makes, the same the
// guardrail finds for that change from any model.
namespace quellmar {

// The fixes of the language's rules in `text`, in order and not overlapping.
std::vector<GrammarFix> grammarFixes(std::u16string_view text, CorrectionLanguage language);

// `text` with grammarFixes applied.
std::u16string fixingGrammar(std::u16string_view text, CorrectionLanguage language);

// The kinds of the rule that makes exactly `edit` (of `text`) where it
// stands, or none when no rule of the language does: the guardrail's word for
// changes its word tests cannot tell ("of" → "have" after "should").
std::optional<RuleSet> grammarRuleKinds(const TextEdit& edit, std::u16string_view text, CorrectionLanguage language);

}  // namespace quellmar
