/*
 * Builds a card with one row per language, each a check box over a warning that shows when needed.
 * Data runs in a circle: a click goes through setEnabled into the preferences, and each row's
 * observer brings the stored settings back to its box and warning. The warning thus follows the
 * stored state, not the click.
 */
#include "onboarding/LanguagesPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/DictionaryWarning.h"
#include "app/Preferences.h"
#include "onboarding/OnboardingCard.h"
#include "onboarding/WarningNote.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"

namespace quellmar::onboarding {

namespace {

// A language without an entry counts as off.
bool isEnabledIn(const LanguageSettingsMap& settings, CorrectionLanguage language) {
  const auto found = settings.find(language);
  return found != settings.end() && found->second.isEnabled;
}

}  // namespace

LanguagesPage::LanguagesPage(Preferences& preferences, QWidget* parent) : QWidget(parent), preferences_(preferences) {
  auto* card = new OnboardingCard(this);
  bool first = true;
  for (const CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    if (!first) card->addDivider();
    first = false;
    card->addRow(makeRow(language));
  }
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(card);
}

QWidget* LanguagesPage::makeRow(CorrectionLanguage language) {
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(14, 7, 14, 7);
  column->setSpacing(4);
  auto* box = new QCheckBox(ui::toQString(displayName(language)), row);
  auto* warning = new WarningNote(row);
  column->addWidget(box, 0, Qt::AlignLeft);
  column->addWidget(warning);
  boxes_[language] = box;
  warnings_[language] = warning;
  box->setCheckable(true);
  ui::observe(box, preferences_.languageSettings(), [box, warning, language](const LanguageSettingsMap& settings) {
    const bool on = isEnabledIn(settings, language);
    // setChecked does not emit clicked, the signal that leads to setEnabled, so an update from the
    // store is not written back to it.
    box->setChecked(on);
    // Asked afresh: a dictionary installed meanwhile takes the warning away.
    const auto missing = on ? missingDictionaryWarning(language) : std::nullopt;
    warning->setText(ui::toQString(missing.value_or(std::u16string())));
    warning->setVisible(missing.has_value());
  });
  connect(box, &QCheckBox::clicked, this, [this, language](bool on) { setEnabled(language, on); });
  return row;
}

void LanguagesPage::setEnabled(CorrectionLanguage language, bool on) {
  // Works on a copy of the whole map, since the store takes all languages at once.
  LanguageSettingsMap settings = preferences_.languageSettings().get();
  const auto found = settings.find(language);
  // An existing entry changes only its flag and keeps its other fields; a missing one is created
  // with the language's default rules.
  if (found != settings.end())
    found->second.isEnabled = on;
  else
    settings.emplace(language, LanguageSettings{on, std::nullopt, defaultRules(language)});
  preferences_.setLanguageSettings(std::move(settings));
  // The box toggled itself; it shows what the store kept, also after a refusal.
  const QSignalBlocker quiet(boxes_.at(language));
  boxes_.at(language)->setChecked(isEnabledIn(preferences_.languageSettings().get(), language));
}

}  // namespace quellmar::onboarding
