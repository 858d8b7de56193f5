#pragma once

#include <functional>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/LanguageSettings.h"

namespace quellmar {
class Preferences;
}

namespace quellmar::settings {

// The settings of `language`, or, without an entry, its defaults: enabled
// when it is a preferred language, no model of its own, its default rules.
LanguageSettings languageEntry(const LanguageSettingsMap& settings, CorrectionLanguage language);

// Changes one language's entry and assigns the whole dictionary back, as
// one assignment.
void changeLanguage(Preferences& preferences, CorrectionLanguage language,
                    const std::function<void(LanguageSettings&)>& change);

}  // namespace quellmar::settings
