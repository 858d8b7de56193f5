#include "onboarding/TriggerRow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>

#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

// Room for two caps of the longest modifier name ("Shift").
constexpr int keyColumnWidth = 88;
// Box layouts leave no spacing beside a spacer: the column's includes it.
constexpr int columnGap = 12;
constexpr qreal keySpacing = 4;

}  // namespace

TriggerRow::TriggerRow(QWidget* title, QWidget* control, QWidget* parent)
    : QWidget(parent),
      keyColumn_(new QSpacerItem(keyColumnWidth + columnGap, 20, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      note_(new QLabel(this)) {
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  ui::setTextStyle(note_, ui::TextStyle::subheadline, ui::ColorRole::secondary);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  row->addItem(keyColumn_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  title->setParent(this);
  texts->addWidget(title, 0, Qt::AlignLeft);
  texts->addWidget(note_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  if (control) {
    control->setParent(this);
    row->addWidget(control, 0, Qt::AlignTop);
  }
}

void TriggerRow::setKeys(Keys keys) {
  keys_ = std::move(keys);
  update();
}

void TriggerRow::setNote(const QString& note) { note_->setText(note); }

void TriggerRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The spacer spans the row's height; the keys sit at its top.
  const QPointF origin = keyColumn_->geometry().topLeft();
  if (const auto* caps = std::get_if<std::vector<Keycap>>(&keys_)) {
    qreal x = origin.x();
    for (const Keycap& cap : *caps) {
      cap.paint(painter, QPointF(x, origin.y()), palette());
      x += cap.size().width() + keySpacing;
    }
  } else {
    std::get<KeycapSymbol>(keys_).paint(painter, origin, palette());
  }
}

}  // namespace quellmar::onboarding
