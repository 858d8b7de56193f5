/*
 * Builds a section from an optional heading, a card of rows, a line of actions and a footer; the
 * last two stay hidden until they are given content. Each row is stored in rows_ with its own
 * divider, which sits above it, and the card's layout holds the same pairs in the same order, so
 * both must change together. Adding, removing, showing or hiding a row leads to updateDividers,
 * which works out the dividers anew. rows_ holds bare pointers, so a row has to leave through
 * removeRow before it is deleted.
 */
#include "settings/SettingsSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/SafeText.h"
#include "settings/InsetDivider.h"
#include "settings/SettingsNote.h"

namespace quellmar::settings {

namespace {

// The card behind a section's rows: the quinary fill, rounded, outlined in
// the separator colour.
class Card final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor outline = ui::color(ui::ColorRole::separator, palette());
    // Scales the alpha the colour already has: a separator at 0.5 is drawn at 0.3.
    outline.setAlphaF(outline.alphaF() * 0.6f);
    ui::paintRoundedShape(painter, QRectF(rect()), SettingsSection::cornerRadius,
                          ui::color(ui::ColorRole::quinary, palette()), outline);
  }
};

}  // namespace

SettingsSection::SettingsSection(const std::optional<QString>& title, QWidget* parent)
    : QWidget(parent), card_(new Card(this)), cardRows_(new QVBoxLayout(card_)), actions_(new QWidget(this)),
      actionRow_(new QHBoxLayout(actions_)), footer_(new SettingsNote(QString(), true, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Only a section with a title gets a trailing label, which is why setTrailing checks for one.
  if (title) {
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(2, 0, 2, 0);
    title_ = new QLabel(this);
    ui::setPlainText(title_, *title);
    ui::setTextStyle(title_, ui::TextStyle::headline);
    heading->addWidget(title_, 0, Qt::AlignBaseline);
    heading->addStretch();
    trailing_ = new QLabel(this);
    ui::setTextStyle(trailing_, ui::TextStyle::callout, ui::ColorRole::secondary);
    trailing_->hide();
    heading->addWidget(trailing_, 0, Qt::AlignBaseline);
    column->addLayout(heading);
  }
  cardRows_->setContentsMargins(0, 0, 0, 0);
  cardRows_->setSpacing(0);
  column->addWidget(card_);
  actionRow_->setContentsMargins(0, 0, 0, 0);
  actionRow_->setSpacing(8);
  actions_->hide();
  column->addWidget(actions_);
  footer_->setContentsMargins(2, 0, 2, 0);
  footer_->hide();
  column->addWidget(footer_);
}

void SettingsSection::setTrailing(const QString& trailing) {
  if (!trailing_) return;
  ui::setPlainText(trailing_, trailing);
  trailing_->show();
}

void SettingsSection::setFooter(const QString& footer) {
  footer_->setText(footer);
  footer_->show();
}

void SettingsSection::addRow(QWidget* row) { insertRow(rows_.size(), row); }

void SettingsSection::insertRow(std::size_t index, QWidget* row) {
  // An index past the end appends the row.
  index = std::min(index, rows_.size());
  auto* divider = new InsetDivider(card_);
  // Each row takes two places in the layout, so the row at index 1 has its divider at 2 and itself
  // at 3.
  const int position = static_cast<int>(2 * index);
  cardRows_->insertWidget(position, divider);
  cardRows_->insertWidget(position + 1, row);
  // Lets the section notice when other code shows or hides the row.
  row->installEventFilter(this);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), {row, divider});
  updateDividers();
}

void SettingsSection::removeRow(QWidget* row) {
  const auto found = std::ranges::find(rows_, row, &std::pair<QWidget*, InsetDivider*>::first);
  if (found == rows_.end()) return;
  // Read before the erase, which invalidates `found`.
  InsetDivider* divider = found->second;
  rows_.erase(found);
  // Taken off before the row is hidden below, so that hiding it does not come back through
  // eventFilter.
  row->removeEventFilter(this);
  // Later: the row may be the sender of the signal that removes it.
  for (QWidget* gone : {static_cast<QWidget*>(divider), row}) {
    cardRows_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  updateDividers();
}

std::vector<QWidget*> SettingsSection::rows() const {
  std::vector<QWidget*> out;
  for (const auto& [row, divider] : rows_) out.push_back(row);
  return out;
}

void SettingsSection::addAction(QWidget* action) {
  actionRow_->addWidget(action, 0, Qt::AlignVCenter);
  actions_->show();
}

void SettingsSection::addActionStretch() { actionRow_->addStretch(); }

std::vector<InsetDivider*> SettingsSection::visibleDividers() const {
  std::vector<InsetDivider*> out;
  for (const auto& [row, divider] : rows_)
    if (divider->isVisibleTo(card_)) out.push_back(divider);
  return out;
}

// Only watches: the event goes on to the base class, and the row still receives it. These two
// event types follow a show or hide of the row itself, even while the window is not on screen.
bool SettingsSection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateDividers();
  return QWidget::eventFilter(watched, event);
}

// A divider shows when its own row and at least one row above it are shown. With rows shown,
// hidden, shown, only the third has its divider; if the first is hidden, the second has none.
void SettingsSection::updateDividers() {
  bool rowAbove = false;
  for (const auto& [row, divider] : rows_) {
    // Unlike isVisible, isHidden does not depend on the window being on screen, so the dividers
    // can be worked out before it opens.
    const bool shown = !row->isHidden();
    divider->setVisible(shown && rowAbove);
    rowAbove = rowAbove || shown;
  }
}

}  // namespace quellmar::settings
