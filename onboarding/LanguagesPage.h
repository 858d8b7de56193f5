#pragma once

#include <QWidget>

#include <map>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {
class Preferences;
}

class QCheckBox;

namespace quellmar::onboarding {

class WarningNote;

// One box per correction language, ticked for the languages corrected.
// A tick or a clear goes straight into the settings, which keep the
// language's rules and model; the store refuses to clear the last one.
// A ticked language without a dictionary says which package to install.
class LanguagesPage final : public QWidget {
 public:
  explicit LanguagesPage(Preferences& preferences, QWidget* parent = nullptr);

  QCheckBox* box(CorrectionLanguage language) const { return boxes_.at(language); }
  WarningNote* warning(CorrectionLanguage language) const { return warnings_.at(language); }

 private:
  QWidget* makeRow(CorrectionLanguage language);
  void setEnabled(CorrectionLanguage language, bool on);

  Preferences& preferences_;
  std::map<CorrectionLanguage, QCheckBox*> boxes_;
  std::map<CorrectionLanguage, WarningNote*> warnings_;
};

}  // namespace quellmar::onboarding
