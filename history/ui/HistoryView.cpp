/*
 * Builds the content of the history window and keeps it in step with the history. Changes of
 * entries, retention or filters all end in refresh(), which counts the matches, gives the bar and
 * the list the same entries and filters, and chooses the page of the stack to be seen. A choice in
 * the bar travels through onChoose and setFilters() back to the bar. The keyboard chain is laid
 * again at the end, and whenever the list reports new rows.
 */
#include "history/ui/HistoryView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "history/EntryTexts.h"
#include "history/ui/EmptyHistoryView.h"
#include "history/ui/FilterMenuButton.h"
#include "history/ui/HistoryFilterBar.h"
#include "history/ui/HistoryList.h"
#include "history/ui/HistoryRow.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Divider.h"
#include "platform/ui/LinkButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"

namespace quellmar::history_ui {

HistoryView::HistoryView(CorrectionHistory& history, std::function<void()> onOpenSettings,
                         std::function<std::string()> describeModel, QWidget* parent)
    : QWidget(parent), history_(history), onOpenSettings_(std::move(onOpenSettings)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new HistoryFilterBar(this);
  bar_->onChoose = [this](const HistoryFilters& filters) { setFilters(filters); };
  layout->addWidget(bar_);
  barDivider_ = new ui::Divider(this);
  layout->addWidget(barDivider_);

  main_ = new QStackedWidget(this);
  list_ = new HistoryList(std::move(describeModel), main_);
  list_->onRowsBuilt = [this] { refreshTabOrder(); };
  empty_ = new EmptyHistoryView(main_);
  main_->addWidget(list_);
  main_->addWidget(makeNothingMatches());
  main_->addWidget(empty_);
  layout->addWidget(main_, 1);
  layout->addWidget(new ui::Divider(this));
  layout->addWidget(makeFooter());

  // Observing comes last, since refresh() reaches for widgets from the steps above, down to the
  // footer's summary and button.
  ui::observe(this, history_.entries(), [this](const std::vector<CorrectionHistory::Entry>&) { refresh(); });
  ui::observe(this, history_.retention(), [this](HistoryRetention) { refresh(); });
}

// Makes the page for a history whose entries are all filtered out. main_ has to exist by now, as
// it is the parent. The equal stretches above and below centre the content vertically.
QWidget* HistoryView::makeNothingMatches() {
  nothingMatches_ = new QWidget(main_);
  auto* layout = new QVBoxLayout(nothingMatches_);
  layout->setSpacing(6);
  layout->addStretch(1);
  auto* headline = new QLabel(QStringLiteral("Nothing matches"), nothingMatches_);
  headline->setTextFormat(Qt::PlainText);
  ui::setTextStyle(headline, ui::TextStyle::headline);
  layout->addWidget(headline, 0, Qt::AlignHCenter);
  showEverything_ = new ui::LinkButton(QStringLiteral("Show everything"), nothingMatches_);
  connect(showEverything_, &QPushButton::clicked, this, &HistoryView::showEverything);
  layout->addWidget(showEverything_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return nothingMatches_;
}

QWidget* HistoryView::makeFooter() {
  auto* footer = new QWidget(this);
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(20, 12, 20, 12);
  layout->setSpacing(6);
  summary_ = new QLabel(footer);
  summary_->setTextFormat(Qt::PlainText);
  ui::setTextStyle(summary_, ui::TextStyle::callout, ui::ColorRole::secondary);
  layout->addWidget(summary_);
  change_ = new ui::LinkButton(QStringLiteral("Change…"), footer);
  ui::followAppearance(change_, [this] { change_->setFont(ui::font(ui::TextStyle::callout)); });
  connect(change_, &QPushButton::clicked, this, [this] {
    if (onOpenSettings_) onOpenSettings_();
  });
  layout->addWidget(change_);
  layout->addStretch(1);
  clear_ = new QPushButton(QStringLiteral("Clear"), footer);
  connect(clear_, &QPushButton::clicked, this, &HistoryView::askToClear);
  layout->addWidget(clear_);
  return footer;
}

void HistoryView::askToClear() {
  // The count covers the whole history, not only the matches: with 12 entries and 3 shown, the
  // text is made for 12, as clear() takes no filters.
  ui::askBeforeLoss(this, ui::toQString(clearingQuestion), ui::toQString(clearingLossText(history_.entries().get().size())),
                    QStringLiteral("Clear"), [this] { history_.clear(); });
}

void HistoryView::setFilters(HistoryFilters filters) {
  // Equal filters change nothing, so the list is not handed its entries again.
  if (filters == filters_) return;
  filters_ = std::move(filters);
  refresh();
}

void HistoryView::showEverything() { setFilters({}); }

QWidget* HistoryView::shownArea() const { return main_->currentWidget(); }

void HistoryView::refresh() {
  const std::vector<CorrectionHistory::Entry>& entries = history_.entries().get();
  const auto shown = static_cast<std::size_t>(
      std::ranges::count_if(entries, [this](const CorrectionHistory::Entry& entry) { return filters_.matches(entry); }));
  // filters_ stays as it is while the bar is hidden, so it applies again to entries that come
  // later.
  bar_->setVisible(!entries.empty());
  barDivider_->setVisible(!entries.empty());
  bar_->showChoices(entries, filters_, shown);
  list_->showEntries(entries, filters_);
  empty_->showRetention(history_.retention().get());
  // Emptiness is tested first because `shown` is 0 in both cases: no entries give empty_, 12
  // entries without a match give nothingMatches_, and 12 with 3 matches give the list.
  main_->setCurrentWidget(entries.empty() ? static_cast<QWidget*>(empty_) : shown == 0 ? nothingMatches_ : list_);
  summary_->setText(ui::toQString(quellmar::summary(history_.retention().get())));
  clear_->setEnabled(!entries.empty());
  refreshTabOrder();
}

void HistoryView::refreshTabOrder() {
  // Rows come and go in any order; the keyboard goes through them as they stand.
  std::vector<QWidget*> chain{bar_->appMenu(), bar_->changesMenu(), bar_->languageMenu()};
  // findChildren() goes down through nested widgets too. The TabFocus bit is also part of
  // StrongFocus, while widgets with ClickFocus or NoFocus are left out.
  for (HistoryRow* row : list_->builtRows())
    for (QWidget* child : row->findChildren<QWidget*>())
      if (child->focusPolicy() & Qt::TabFocus) chain.push_back(child);
  chain.insert(chain.end(), {showEverything_, change_, clear_});
  // Each call links one pair, so the chain is walked front to back: a, b, c gives a to b, then b
  // to c.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void HistoryView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on each show, including a return from the minimised state; a change of the entries
  // reaches refresh() through the observer.
  history_.prune();
}

}  // namespace quellmar::history_ui
