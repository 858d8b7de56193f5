/*
 * Shows a row for each enabled language and lets the user add, remove and select languages and
 * choose their models. The menu, the Remove button and the combo boxes write through
 * changeLanguage into the preferences; observers of the preferences then call showRows and
 * showModels, which redraw from the stored values. The selection lives only in this view and
 * passes through select, which also decides whether Remove is enabled. Rows for all languages are
 * built once in the constructor, before the observers are set up, and are afterwards only shown or
 * hidden.
 */
#include "settings/LanguageSettingsView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DictionaryWarning.h"
#include "app/Preferences.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "settings/ClickableRow.h"
#include "settings/LanguageEntry.h"
#include "settings/MeasuredBest.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"

namespace quellmar::settings {

namespace {

constexpr qreal badgeSize = 14;

// The model menu's choices in order; none is "Default model". A divider
// follows the first.
const std::vector<std::pair<std::optional<ModelChoice>, QString>>& modelChoices() {
  // The position in this list links the parts: makeRow fills the boxes in this order, and
  // comboIndex and the activated handler convert between position and box index. A new choice
  // belongs after the first entry, which must stay the default.
  static const std::vector<std::pair<std::optional<ModelChoice>, QString>> choices{
      {std::nullopt, QStringLiteral("Default model")},
      {ModelChoice::appleOnDevice(), QStringLiteral("On-device")},
      {ModelChoice::local(LocalModel::qwen35_2b), QStringLiteral("Qwen3.5 2B")},
      {ModelChoice::local(LocalModel::gemma4_e2b), QStringLiteral("Gemma 4 E2B")},
  };
  return choices;
}

// The combo box index of a choice: the divider takes index 1.
int comboIndex(std::size_t choice) { return choice == 0 ? 0 : static_cast<int>(choice) + 1; }

QString name(CorrectionLanguage language) { return ui::toQString(displayName(language)); }

}  // namespace

LanguageSettingsView::LanguageSettingsView(Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences), section_(new SettingsSection(std::nullopt)), empty_(new QWidget),
      add_(new QPushButton(QStringLiteral("Add Language…"))), remove_(new QPushButton(QStringLiteral("Remove"))),
      addMenu_(new QMenu(add_)) {
  auto* surface = new SettingsSurface(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);
  surface->addSection(section_);
  section_->setFooter(QStringLiteral(
      "Available languages that will be corrected. The language of each line is detected. Override the default model "
      "per language."));

  auto* emptyRow = new QHBoxLayout(empty_);
  settingsRow(emptyRow);
  auto* emptyText = new QLabel(QStringLiteral("No languages yet. Add one to start correcting."), empty_);
  ui::setTextStyle(emptyText, ui::TextStyle::callout, ui::ColorRole::tertiary);
  emptyRow->addWidget(emptyText, 1, Qt::AlignVCenter);
  section_->addRow(empty_);
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    // The enum value is the index into rows_, so it must stay below the array's 7 slots; a further
    // language needs a larger array.
    rows_[static_cast<std::size_t>(language)] = makeRow(language);
    section_->addRow(row(language).row);
  }

  addMenu_->setMinimumWidth(200);
  add_->setMenu(addMenu_);
  // The menu is filled each time it opens, because what it offers depends on which languages are
  // enabled at that moment.
  connect(addMenu_, &QMenu::aboutToShow, this, [this] {
    fillAddMenu();
    isAdding_ = true;
  });
  connect(addMenu_, &QMenu::aboutToHide, this, [this] { isAdding_ = false; });
  connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
  section_->addAction(add_);
  section_->addAction(remove_);
  section_->addActionStretch();

  ui::observe(this, preferences_.languageSettings(), [this](const LanguageSettingsMap&) {
    showRows();
    showModels();
  });
  // The badge rates the model that preferences_.model() returns for a language, not just the row's
  // own choice, so changes to the general model settings refresh the rows too.
  ui::observe(this, preferences_.backend(), [this](const CorrectorBackend&) { showModels(); });
  ui::observe(this, preferences_.localModel(), [this](const LocalModel&) { showModels(); });
  // The badges are pixmaps with their colour baked in and have to be drawn again for a new
  // appearance.
  ui::followAppearance(this, [this] { showModels(); });
}

// Builds the widgets of one row and connects them, leaving the badge, the chosen model and the
// warning blank for showModels and showWarnings to fill in.
LanguageSettingsView::Row LanguageSettingsView::makeRow(CorrectionLanguage language) {
  auto* row = new ClickableRow(ClickableRow::Kind::listItem);
  row->setAccessibleName(name(language));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QHBoxLayout;
  settingsRow(line);
  line->setSpacing(8);
  column->addLayout(line);
  auto* title = new QLabel(name(language), row);
  line->addWidget(title, 0, Qt::AlignVCenter);
  auto* badge = new QLabel(row);
  line->addWidget(badge, 0, Qt::AlignVCenter);
  line->addStretch();
  auto* model = new QComboBox(row);
  model->setAccessibleName(name(language));
  model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (const auto& [choice, text] : modelChoices()) model->addItem(text);
  // Inserted after the items, the separator pushes the later ones down by one: positions 0, 1, 2,
  // 3 end up at indexes 0, 2, 3, 4.
  model->insertSeparator(1);
  line->addWidget(model, 0, Qt::AlignVCenter);
  // A pop-up is named by its label's relation; its own name is its choice.
  title->setBuddy(model);
  auto* warning = new SettingsNote(QString(), true, row);
  warning->setRole(ui::ColorRole::red);
  // No top margin, since the line above already brings the row's padding.
  warning->setContentsMargins(rowPadding.left(), 0, rowPadding.right(), rowPadding.bottom());
  warning->hide();
  column->addWidget(warning);

  connect(row, &ClickableRow::clicked, this, [this, language] { select(language); });
  // The activated signal comes only from the user's choice, not from setCurrentIndex, so
  // showModels can update the box without writing to the settings again.
  connect(model, &QComboBox::activated, this, [this, language](int index) {
    // Undoes comboIndex: index 0 stays 0, index 2 becomes position 1 and index 4 position 3. Index
    // 1 is the separator and is refused.
    const int choice = index == 0 ? 0 : index - 1;
    if (index == 1 || choice >= static_cast<int>(modelChoices().size())) return;
    const std::optional<ModelChoice> chosen = modelChoices()[static_cast<std::size_t>(choice)].first;
    // Capturing by reference is fine here, because changeLanguage runs the change before it
    // returns.
    changeLanguage(preferences_, language, [&chosen](LanguageSettings& entry) { entry.model = chosen; });
  });
  return {row, badge, model, warning};
}

std::vector<CorrectionLanguage> LanguageSettingsView::availableLanguages() const {
  std::vector<CorrectionLanguage> out;
  const LanguageSettingsMap& settings = preferences_.languageSettings().get();
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const auto found = settings.find(language);
    // A language without an entry is offered as well as one whose entry is switched off.
    if (found == settings.end() || !found->second.isEnabled) out.push_back(language);
  }
  return out;
}

void LanguageSettingsView::enable(CorrectionLanguage language) {
  changeLanguage(preferences_, language, [](LanguageSettings& entry) { entry.isEnabled = true; });
  // Selecting comes after the change, because select counts the enabled languages: going from one
  // to two makes Remove available.
  select(language);
}

// Does nothing without a selection or with fewer than two enabled languages, so the last one
// stays. The entry is switched off rather than erased, which keeps its model and rules for when
// the language is added again.
void LanguageSettingsView::removeSelected() {
  if (!selection_ || preferences_.enabledLanguages().size() < 2) return;
  // The language is passed by value, so it stays valid even if showRows resets selection_ while
  // the change is being stored.
  changeLanguage(preferences_, *selection_, [](LanguageSettings& entry) { entry.isEnabled = false; });
  select(std::nullopt);
}

// With no language given, the comparison is false for each row, so the same loop clears the
// highlight.
void LanguageSettingsView::select(std::optional<CorrectionLanguage> language) {
  selection_ = language;
  for (CorrectionLanguage each : allCases<CorrectionLanguage>()) row(each).row->setOn(selection_ == each);
  remove_->setEnabled(selection_ && preferences_.enabledLanguages().size() >= 2);
}

void LanguageSettingsView::showRows() {
  const std::vector<CorrectionLanguage> enabled = preferences_.enabledLanguages();
  empty_->setVisible(enabled.empty());
  for (CorrectionLanguage language : allCases<CorrectionLanguage>())
    row(language).row->setVisible(std::ranges::find(enabled, language) != enabled.end());
  // A row switched off elsewhere takes its selection with it.
  if (selection_ && std::ranges::find(enabled, *selection_) == enabled.end()) selection_.reset();
  // Called even when the selection is unchanged, because the number of enabled languages, and with
  // it the state of Remove, may have changed.
  select(selection_);
  add_->setEnabled(!availableLanguages().empty());
  showWarnings();
}

void LanguageSettingsView::showModels() {
  const LanguageSettingsMap& settings = preferences_.languageSettings().get();
  const QColor green = ui::color(ui::ColorRole::green, palette());
  // A better measured model is a note, not a fault: an information mark in the quiet colour.
  const QColor quiet = ui::color(ui::ColorRole::secondary, palette());
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const Row& shown = row(language);
    const std::optional<ModelChoice> own = languageEntry(settings, language).model;
    const auto& choices = modelChoices();
    // Looks up the stored choice by the first half of each pair. A language with no model of its
    // own matches the leading entry and gets index 0; the entry at position 2 gets index 3.
    const auto at = std::ranges::find(choices, own, &std::pair<std::optional<ModelChoice>, QString>::first);
    {
      // Inside these braces the blocker's name hides the colour of the same name; the badge code
      // after them uses the colour.
      const QSignalBlocker quiet(shown.model);
      shown.model->setCurrentIndex(comboIndex(static_cast<std::size_t>(at - choices.begin())));
    }
    const MeasuredBestBadge badge = measuredBestBadge(language, preferences_.model(language));
    shown.badge->setPixmap(ui::symbolPixmap(badge.isBest ? "checkmark.circle.fill" : "info.circle",
                                            badge.isBest ? green : quiet, {badgeSize, badgeSize},
                                            devicePixelRatioF()));
    shown.badge->setToolTip(ui::toQString(badge.toolTip));
    shown.badge->setAccessibleName(ui::toQString(badge.accessibleLabel));
  }
}

// Asks for each language's warning anew on every call and clears the text where there is none. The
// warning is also the row's accessible description, so it can be read out with the row.
void LanguageSettingsView::showWarnings() {
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const Row& shown = row(language);
    const std::optional<std::u16string> warning = missingDictionaryWarning(language);
    shown.warning->setText(warning ? ui::toQString(*warning) : QString());
    shown.warning->setVisible(warning.has_value());
    shown.row->setAccessibleDescription(warning ? ui::toQString(*warning) : QString());
  }
}

void LanguageSettingsView::fillAddMenu() {
  // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
  // openings do not pile up entries.
  addMenu_->clear();
  for (CorrectionLanguage language : availableLanguages()) {
    QAction* item = addMenu_->addAction(name(language));
    connect(item, &QAction::triggered, this, [this, language] { enable(language); });
  }
}

void LanguageSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A dictionary installed meanwhile counts at once.
  showWarnings();
}

}  // namespace quellmar::settings
