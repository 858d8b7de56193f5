/*
 * Defines the kinds of correction, the name of each case, and the ordered set of kinds in which a
 * language's allowed corrections are held.
 */
#pragma once

#include <set>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// Declared without its values because pipeline/CorrectionLanguage.h includes this header; a scoped
// enumeration has int beneath it by default, so title can still take one by value.
enum class CorrectionLanguage;

// A kind of correction a language may allow.
enum class CorrectionRule {
  spacing,
  capitalisation,
  nounCapitalisation,
  commas,
  sentenceEndings,
  otherPunctuation,
  apostrophes,
  umlauts,
  typos,
  grammar,
};

template <>
struct CaseNameTable<CorrectionRule> {
  // Holds one entry per enumerator: a new rule needs its line here, a higher count and a case in
  // title.
  static constexpr CaseNames<CorrectionRule, 10> names{{{
      {CorrectionRule::spacing, "spacing"},
      {CorrectionRule::capitalisation, "capitalisation"},
      {CorrectionRule::nounCapitalisation, "nounCapitalisation"},
      {CorrectionRule::commas, "commas"},
      {CorrectionRule::sentenceEndings, "sentenceEndings"},
      {CorrectionRule::otherPunctuation, "otherPunctuation"},
      {CorrectionRule::apostrophes, "apostrophes"},
      {CorrectionRule::umlauts, "umlauts"},
      {CorrectionRule::typos, "typos"},
      {CorrectionRule::grammar, "grammar"},
  }}};
};

using RuleSet = std::set<CorrectionRule>;

// The title the settings pages show for `rule` in `language`.
std::string_view title(CorrectionRule rule, CorrectionLanguage language);

}  // namespace quellmar
