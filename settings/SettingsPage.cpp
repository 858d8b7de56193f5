#include "settings/SettingsPage.h"

#include "settings/AboutSettingsView.h"
#include "settings/AppSettingsView.h"
#include "settings/CorrectionSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/LanguageSettingsView.h"
#include "settings/SettingsSurface.h"

namespace quellmar::settings {

QWidget* settingsPage(SettingsTab tab, SettingsSources& sources, QWidget* parent) {
  switch (tab) {
    case SettingsTab::general: return new GeneralSettingsView(sources.preferences, sources.updates, sources.layout, parent);
    case SettingsTab::models: break;
    case SettingsTab::languages: return new LanguageSettingsView(sources.preferences, parent);
    case SettingsTab::corrections:
      return new CorrectionSettingsView(sources.preferences, sources.history, sources.unknownWords, parent);
    case SettingsTab::apps: return new AppSettingsView(sources.preferences, parent);
    case SettingsTab::about: return new AboutSettingsView(sources.updates, sources.showOnboarding, sources.resources, parent);
  }
  return new SettingsSurface(parent);
}

}  // namespace quellmar::settings
