/*
 * Gives one language's settings with defaults standing in for a missing entry, and edits them as
 * copy, change, store. Because changeLanguage starts from languageEntry, the first edit of a
 * language writes its defaults along with the changed field.
 */
#include "settings/LanguageEntry.h"

#include "app/Preferences.h"

namespace quellmar::settings {

LanguageSettings languageEntry(const LanguageSettingsMap& settings, CorrectionLanguage language) {
  const auto found = settings.find(language);
  if (found != settings.end()) return found->second;
  return {preferredCorrectionLanguages().contains(language), std::nullopt, defaultRules(language)};
}

void changeLanguage(Preferences& preferences, CorrectionLanguage language,
                    const std::function<void(LanguageSettings&)>& change) {
  LanguageSettingsMap settings = preferences.languageSettings().get();
  LanguageSettings entry = languageEntry(settings, language);
  change(entry);
  settings[language] = std::move(entry);
  preferences.setLanguageSettings(std::move(settings));
}

}  // namespace quellmar::settings
