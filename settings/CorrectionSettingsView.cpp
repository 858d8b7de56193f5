/*
 * Builds three sections, for rules per language, unknown words and the history, and keeps them in
 * step with the preferences, the history and the word counts. The builders create the widgets and
 * register observers; the show… methods then read the current values afresh and apply them,
 * ignoring what the observer passed. expanded_ alone decides which language block is open. The
 * view holds references to everything it is given, so those objects must outlive it.
 */
#include "settings/CorrectionSettingsView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/Preferences.h"
#include "history/CorrectionHistory.h"
#include "history/EntryTexts.h"
#include "history/ShowFilter.h"
#include "history/UnknownWords.h"
#include "pipeline/SpellCheck.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "settings/LanguageEntry.h"
#include "settings/LanguageRules.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"

namespace quellmar::settings {

namespace {

// A card's text for when it has nothing to show.
QWidget* emptyText(const QString& text) {
  // Made without a parent; the caller hands it to a section with addRow() and keeps the pointer
  // only to show or hide it.
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  settingsRow(line);
  auto* label = new QLabel(text, row);
  label->setWordWrap(true);
  ui::setTextStyle(label, ui::TextStyle::callout, ui::ColorRole::tertiary);
  line->addWidget(label, 1, Qt::AlignVCenter);
  return row;
}

// A run that changed nothing is kept for what it says, not counted as a correction.
QString historyCount(const std::vector<CorrectionHistory::Entry>& entries) {
  if (entries.empty()) return QStringLiteral("No corrections yet");
  // Counts with the same filter as the history's own "changed" view, so both agree on what a
  // correction is.
  const auto count = static_cast<std::size_t>(std::ranges::count_if(
      entries, [](const CorrectionHistory::Entry& entry) { return includes(ShowFilter::changed, entry); }));
  // The list is not empty here, so a count of 0 means only unchanged runs. Two of those give "No
  // corrections kept, 2 runs without changes"; three entries of which one changed something give
  // "1 correction kept, 2 runs without changes".
  QString text = count == 0   ? QStringLiteral("No corrections kept")
                 : count == 1 ? QStringLiteral("1 correction kept")
                              : QString::number(count) + QStringLiteral(" corrections kept");
  const std::size_t unchanged = entries.size() - count;
  if (unchanged == 1) text += QStringLiteral(", 1 run without changes");
  if (unchanged > 1) text += QStringLiteral(", ") + QString::number(unchanged) + QStringLiteral(" runs without changes");
  return text;
}

constexpr std::string_view wordsFooter =
    "Words you write that Quellmar's dictionaries do not know. Quellmar may correct them into words it does know, so "
    "it asks you first. It counts them in memory only and never writes them to disk.";

}  // namespace

CorrectionSettingsView::CorrectionSettingsView(Preferences& preferences, CorrectionHistory& history,
                                               UnknownWords& unknownWords,
                                               const platform::Observable<std::optional<ModelChoice>>& modelOverride,
                                               QWidget* parent)
    : QWidget(parent), preferences_(preferences), history_(history), unknownWords_(unknownWords),
      modelOverride_(modelOverride) {
  auto* surface = new SettingsSurface(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);
  surface->addSection(rulesSection());
  surface->addSection(customWordsSection());
  surface->addSection(historySection());
}

QWidget* CorrectionSettingsView::rulesSection() {
  auto* section = new SettingsSection(QStringLiteral("Rules"));
  section->setFooter(QStringLiteral(
      "Quellmar checks every change against these rules before applying it, and drops a change that breaks one. "
      "Turning off a rule drops only that change and keeps the rest of the correction."));
  // The text and the blocks are made before the observers below are registered, because
  // showLanguages() and showModels() use these pointers without a null check.
  noLanguages_ = emptyText(QStringLiteral("No languages yet. Add one under Languages."));
  section->addRow(noLanguages_);
  // A block is made for every language, enabled or not; showLanguages() then only switches
  // visibility, so enabling a language needs no new widgets. The enum's value is the index into
  // rules_, so it must stay below that array's size of 7.
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    auto* block = new LanguageRules(language, preferences_);
    rules_[static_cast<std::size_t>(language)] = block;
    connect(block, &LanguageRules::toggleRequested, this, [this, language] { toggleExpanded(language); });
    section->addRow(block);
  }
  ui::observe(this, preferences_.languageSettings(), [this](const LanguageSettingsMap&) { showLanguages(); });
  // One generic lambda serves observables of different value types, since showModels() reads all
  // it needs itself. The default model is read through defaultModel(), which is not observed here;
  // the backend and the local model are observed so that the names are shown again when either
  // changes.
  const auto models = [this](const auto&) { showModels(); };
  ui::observe(this, preferences_.languageSettings(), models);
  ui::observe(this, preferences_.backend(), models);
  ui::observe(this, preferences_.localModel(), models);
  ui::observe(this, modelOverride_, models);
  return section;
}

QWidget* CorrectionSettingsView::customWordsSection() {
  words_ = new SettingsSection(QStringLiteral("Custom words"));
  words_->setFooter(ui::toQString(wordsFooter));
  noWords_ = emptyText(
      QStringLiteral("Nothing to ask about. A word has to appear five times before Quellmar counts it as yours."));
  words_->addRow(noWords_);
  // Both the counts and the dismissed words lead to a full rebuild of the lines, so there is no
  // separate code for adding or removing a single word.
  ui::observe(this, unknownWords_.counts(), [this](const UnknownWords::Counts&) { showWords(); });
  ui::observe(this, unknownWords_.dismissed(), [this](const UnknownWords::Words&) { showWords(); });
  return words_;
}

QWidget* CorrectionSettingsView::historySection() {
  auto* section = new SettingsSection(QStringLiteral("History"));
  retentionLine_ = new SettingsLine(QStringLiteral("Keep history"));
  retention_ = new QComboBox;
  std::vector<std::pair<HistoryRetention, QString>> choices;
  for (HistoryRetention retention : allCases<HistoryRetention>())
    choices.emplace_back(retention, ui::toQString(pickerLabel(retention)));
  ui::bindChoice<HistoryRetention>(retention_, preferences_.historyRetention(), std::move(choices),
                                   [this](const HistoryRetention& chosen) { preferences_.setHistoryRetention(chosen); });
  retentionLine_->addControl(retention_);
  // The note follows the stored preference and not the picker, so it is also right when the
  // setting changes elsewhere.
  ui::observe(retentionLine_, preferences_.historyRetention(), [this](const HistoryRetention& now) {
    const bool off = now == HistoryRetention::off;
    retentionLine_->setNote(off ? QStringLiteral("Nothing is kept. Undo still covers the correction you just made, but "
                                                 "anything before that is gone.")
                                : QStringLiteral("Keeps each correction and the original text, so it can be undone "
                                                 "later. In memory only, never written to disk and cleared when "
                                                 "Quellmar quits."));
    retentionLine_->setNoteActive(!off);
  });
  section->addRow(retentionLine_);

  // The title starts empty; the observer below writes it from the entries.
  countLine_ = new SettingsLine(QString());
  clear_ = new QPushButton(QStringLiteral("Clear Now"));
  connect(clear_, &QPushButton::clicked, this, &CorrectionSettingsView::askToClear);
  countLine_->addControl(clear_);
  ui::observe(countLine_, history_.entries(), [this](const std::vector<CorrectionHistory::Entry>& entries) {
    countLine_->setTitle(historyCount(entries));
    // Goes by the entries and not by the number of corrections, so a history of nothing but
    // unchanged runs can be cleared too.
    clear_->setEnabled(!entries.empty());
  });
  section->addRow(countLine_);
  return section;
}

void CorrectionSettingsView::showLanguages() {
  // Hides the blocks of languages that are not enabled, without touching expanded_. A block that
  // was open when its language was disabled is thus still the open one when the language returns.
  const std::vector<CorrectionLanguage> enabled = preferences_.enabledLanguages();
  noLanguages_->setVisible(enabled.empty());
  for (CorrectionLanguage language : allCases<CorrectionLanguage>())
    rules(language)->setVisible(std::ranges::find(enabled, language) != enabled.end());
}

void CorrectionSettingsView::showModels() {
  // A language's own model, else the menu's pick, else the default.
  const LanguageSettingsMap& settings = preferences_.languageSettings().get();
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const std::optional<ModelChoice> own = languageEntry(settings, language).model;
    rules(language)->showModelInUse(own ? *own : modelOverride_.get().value_or(preferences_.defaultModel()));
  }
}

void CorrectionSettingsView::askToClear() {
  // The history is cleared only in the callback. The count line and the button are not updated
  // here, as the observer on the entries does that.
  ui::askBeforeLoss(this, ui::toQString(clearingQuestion), ui::toQString(clearingLossText(history_.entries().get().size())),
                    QStringLiteral("Clear"), [this] { history_.clear(); });
}

void CorrectionSettingsView::showWords() {
  // The old lines leave the section and the vector together, so wordLines_ keeps no pointer to a
  // line that is no longer shown.
  for (SettingsLine* line : wordLines_) words_->removeRow(line);
  wordLines_.clear();
  const std::vector<std::u16string> candidates = unknownWords_.candidates();
  noWords_->setVisible(candidates.empty());
  // The button the footer names shows only beside a word.
  words_->setFooter(ui::toQString(wordsFooter) +
                    (candidates.empty() ? QString() : QStringLiteral(" Never Change adds the word to Quellmar's word list.")));
  const UnknownWords::Counts& counts = unknownWords_.counts().get();
  // Shows the first shownWords candidates in the order given. With 8 candidates the loop stops at
  // 5 and three wait; with 2 it stops at 2. The empty text above goes by the full list, so the two
  // cannot both appear.
  for (std::size_t i = 0; i < candidates.size() && i < shownWords; ++i) {
    const std::u16string& word = candidates[i];
    const auto count = counts.find(word);
    auto* line = new SettingsLine(ui::toQString(word));
    // A candidate without an entry in the counts reads as 0 instead of dereferencing end().
    line->setNote(QStringLiteral("Written ") + QString::number(count == counts.end() ? 0 : count->second) +
                  QStringLiteral(" times, and in no dictionary."));
    auto* ignore = new QPushButton(QStringLiteral("Ignore"));
    auto* learn = new QPushButton(QStringLiteral("Never Change"));
    // The word is captured by value, because `candidates` is local and gone by the time a button
    // is clicked. Nothing is rebuilt here: the observer on the dismissed words does it.
    connect(ignore, &QPushButton::clicked, this, [this, word] { unknownWords_.dismiss(word); });
    // Learned words are not observed: the list is shown again here.
    connect(learn, &QPushButton::clicked, this, [this, word] {
      setLearned(true, word);
      showWords();
    });
    line->addControl(ignore);
    line->addControl(learn);
    words_->addRow(line);
    wordLines_.push_back(line);
  }
}

void CorrectionSettingsView::toggleExpanded(CorrectionLanguage language) {
  // Comparing the optional with a language is false when nothing is open. With German open,
  // toggling German closes it, while toggling French moves the open block to French.
  expanded_ = expanded_ == language ? std::nullopt : std::optional(language);
  showExpanded(true);
}

void CorrectionSettingsView::showExpanded(bool animated) {
  // Sets every block from the one value, which is what keeps two from being open together.
  for (CorrectionLanguage language : allCases<CorrectionLanguage>())
    rules(language)->setExpanded(expanded_ == language, animated);
}

void CorrectionSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on each showing, not only the first, so entries past their time are dropped before the
  // user reads the count.
  history_.prune();
  if (hasSeeded_) return;
  // Set even if no language is enabled yet, so the first block is offered only on the first
  // showing. Later showings keep what the user left, including everything closed.
  hasSeeded_ = true;
  const std::vector<CorrectionLanguage> enabled = preferences_.enabledLanguages();
  // A block already opened through toggleExpanded() before the first showing is kept.
  if (!expanded_ && !enabled.empty()) expanded_ = enabled.front();
  // Without animation, so the tab appears with its block already open.
  showExpanded(false);
}

}  // namespace quellmar::settings
