#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionRule.h"
#include "pipeline/RuleExample.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

// The seven corrected languages, in the order wherever all are listed.
enum class CorrectionLanguage { english, german, french, spanish, italian, dutch, portuguese };

template <>
struct CaseNameTable<CorrectionLanguage> {
  static constexpr CaseNames<CorrectionLanguage, 7> names{{{
      {CorrectionLanguage::english, "english"},
      {CorrectionLanguage::german, "german"},
      {CorrectionLanguage::french, "french"},
      {CorrectionLanguage::spanish, "spanish"},
      {CorrectionLanguage::italian, "italian"},
      {CorrectionLanguage::dutch, "dutch"},
      {CorrectionLanguage::portuguese, "portuguese"},
  }}};
};

using LanguageSet = std::set<CorrectionLanguage>;

// "English", "German", ...: fixed English words, never translated.
std::string_view displayName(CorrectionLanguage language);

// The language recogniser's identifier of the language, its ISO 639-1 code
// ("en", "de", "fr", "es", "it", "nl", "pt").
std::string_view nlLanguage(CorrectionLanguage language);

// The language whose nlLanguage is `code`; none for any other code.
std::optional<CorrectionLanguage> languageOfCode(std::string_view code);

// The language's fixed examples, in the order the settings pages list them.
const std::vector<RuleExample>& examples(CorrectionLanguage language);

// The rules of the language's examples: what it allows by default.
const RuleSet& defaultRules(CorrectionLanguage language);

// The languages enabled by default: those among the user's preferred
// languages, or English alone. Computed once per process.
const LanguageSet& preferredCorrectionLanguages();

// The same test over a given list of locale identifiers.
LanguageSet preferredCorrectionLanguages(const std::vector<std::string>& identifiers);

}  // namespace quellmar
