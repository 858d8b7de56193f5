/*
 * Lays out one card with two sections: a picker for the retention with a note under it, and the
 * latest corrections. The picker writes to the preferences, and the note is set from the
 * preference rather than from the picker, so it tells what is stored. The lower section is rebuilt
 * whole by showRecent, at construction and again when the observed history entries change.
 * Preferences and history are held by reference and must outlive the page.
 */
#include "onboarding/HistoryPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "app/Preferences.h"
#include "history/CorrectionHistory.h"
#include "history/ShowFilter.h"
#include "onboarding/EntryBox.h"
#include "onboarding/OnboardingCard.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr std::size_t shownEntries = 2;

QLabel* noteLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  ui::setTextStyle(label, ui::TextStyle::subheadline, ui::ColorRole::secondary);
  return label;
}

QString retentionNoteText(HistoryRetention retention) {
  return retention == HistoryRetention::off
             ? QStringLiteral("Nothing is kept. Undo still covers the correction you just made, and nothing before it.")
             : QStringLiteral("In memory only, never written to disk, and cleared when Quellmar quits. Undo covers the "
                              "last correction; History covers the rest.");
}

}  // namespace

HistoryPage::HistoryPage(Preferences& preferences, const CorrectionHistory& history, QWidget* parent)
    : QWidget(parent), preferences_(preferences), history_(history) {
  auto* card = new OnboardingCard(this);
  card->addRow(makeRetentionSection());
  card->addDivider();
  recent_ = new QWidget(card);
  recentRows_ = new QVBoxLayout(recent_);
  recentRows_->setContentsMargins(14, 12, 14, 12);
  recentRows_->setSpacing(10);
  card->addRow(recent_);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(card);
  // The callback fills recentRows_, so that layout must exist before this. The subscription is
  // held by recent_, the widget the layout belongs to.
  ui::holdSubscription(recent_, history_.entries().observe([this](const auto&) { showRecent(); }));
  showRecent();
}

QWidget* HistoryPage::makeRetentionSection() {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Keep corrections for"), section);
  label->setTextFormat(Qt::PlainText);
  line->addWidget(label);
  line->addStretch(1);
  picker_ = new QComboBox(section);
  // Names the picker to assistive technologies (a combo box reads as its value).
  label->setBuddy(picker_);
  // Built from the enum's own cases, so a case added there appears in the picker without a change
  // here.
  std::vector<std::pair<HistoryRetention, QString>> choices;
  for (const HistoryRetention retention : allCases<HistoryRetention>())
    choices.emplace_back(retention, ui::toQString(pickerLabel(retention)));
  ui::bindChoice<HistoryRetention>(picker_, preferences_.historyRetention(), std::move(choices),
                                   [this](const HistoryRetention& chosen) { preferences_.setHistoryRetention(chosen); });
  line->addWidget(picker_);
  column->addLayout(line);
  // Starts empty: the observer below is what gives it text.
  note_ = noteLabel(QString(), section);
  ui::observe(note_, preferences_.historyRetention(),
              [this](const HistoryRetention& retention) { note_->setText(retentionNoteText(retention)); });
  column->addWidget(note_);
  return section;
}

void HistoryPage::showRecent() {
  // Deleting a layout item leaves its widget alive, so the widget is deleted first, while the item
  // can still name it. takeAt returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = recentRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // A run that changed nothing is no correction: there is nothing to put back.
  std::vector<const CorrectionHistory::Entry*> corrections;
  // Filters before counting: of changed, unchanged, changed, changed, the first and third are
  // shown. The order is the one the history gives.
  for (const CorrectionHistory::Entry& entry : history_.entries().get())
    if (includes(ShowFilter::changed, entry) && corrections.size() < shownEntries) corrections.push_back(&entry);
  // Returns early so that the hint about putting corrections back does not follow the empty text.
  if (corrections.empty()) {
    recentRows_->addWidget(noteLabel(
        QStringLiteral("No corrections yet. Go back a step and fix one of the samples to see it here."), recent_));
    return;
  }
  for (const CorrectionHistory::Entry* entry : corrections)
    recentRows_->addWidget(new EntryBox(ui::toQString(entry->before), ui::toQString(entry->after), recent_));
  recentRows_->addWidget(noteLabel(QStringLiteral("Open History from the tray menu or the launcher to put any of these back."), recent_));
}

}  // namespace quellmar::onboarding
