#pragma once

#include <map>
#include <optional>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/ModelChoice.h"

namespace quellmar {

// The settings of one language.
struct LanguageSettings {
  bool isEnabled = false;
  // None: the application-wide choice.
  std::optional<ModelChoice> model;
  RuleSet allowedRules;

  friend bool operator==(const LanguageSettings&, const LanguageSettings&) = default;
};

// What every corrector takes: the settings of each language.
using LanguageSettingsMap = std::map<CorrectionLanguage, LanguageSettings>;

// The per-language settings held as one value.
struct AppSettings {
  LanguageSettingsMap languages;

  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

}  // namespace quellmar
