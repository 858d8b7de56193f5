/*
 * Maps a tab to a newly built page and hands it the sources its constructor takes; nothing is
 * cached, so a second call for the same tab builds another page.
 */
#include "settings/SettingsPage.h"

#include "app/AppModel.h"

#include "settings/AboutSettingsView.h"
#include "settings/AppSettingsView.h"
#include "settings/CorrectionSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/LanguageSettingsView.h"
#include "settings/ModelSettingsView.h"

namespace quellmar::settings {

// The models page keeps a reference to sources.model, so the model must outlive the page.
QWidget* settingsPage(SettingsTab tab, SettingsSources& sources, QWidget* parent) {
  switch (tab) {
    case SettingsTab::general:
      return new GeneralSettingsView(sources.model.preferences(), sources.updates, sources.layout,
                                     sources.model.session(), parent);
    case SettingsTab::models: return new ModelSettingsView(sources.model, parent);
    case SettingsTab::languages: return new LanguageSettingsView(sources.model.preferences(), parent);
    case SettingsTab::corrections:
      return new CorrectionSettingsView(sources.model.preferences(), sources.model.history(),
                                        sources.model.unknownWords(), sources.model.modelOverride(), parent);
    case SettingsTab::apps: return new AppSettingsView(sources.model.preferences(), parent);
    case SettingsTab::about: return new AboutSettingsView(sources.updates, sources.showOnboarding, sources.resources, parent);
  }
  // Reached only by a value that matches no case. Without a default label, compilers can warn
  // about a tab that has no page.
  return nullptr;
}

}  // namespace quellmar::settings
