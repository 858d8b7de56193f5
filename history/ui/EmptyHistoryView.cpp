/*
 * Centres a symbol, a headline and a sentence between two equal stretches. The symbol is no
 * widget: a spacer holds its place, the appearance callback sizes that spacer from the font, and
 * painting reads its geometry back. The labels have no text until showRetention is called.
 */
#include "history/ui/EmptyHistoryView.h"

#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "platform/ui/Appearance.h"
#include "platform/ui/Symbol.h"

namespace quellmar::history_ui {

EmptyHistoryView::EmptyHistoryView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->addStretch(1);
  symbol_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addItem(symbol_);
  headline_ = new QLabel(this);
  sentence_ = new QLabel(this);
  for (QLabel* label : {headline_, sentence_}) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  layout->addStretch(1);
  ui::setTextStyle(headline_, ui::TextStyle::headline);
  ui::setTextStyle(sentence_, ui::TextStyle::callout, ui::ColorRole::secondary);
  ui::followAppearance(this, [this] {
    // As tall as a line of the large title.
    const int side = QFontMetrics(ui::font(ui::TextStyle::largeTitle)).height();
    // The layout does not notice a spacer's new size by itself, hence the invalidation that
    // follows. Expanding sideways makes the spacer span the row, so the painter gets a wide
    // rectangle of height side.
    symbol_->changeSize(side, side, QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (this->layout()) this->layout()->invalidate();
  });
}

void EmptyHistoryView::showRetention(HistoryRetention retention) {
  // Each value other than off shares the second pair of texts.
  const bool off = retention == HistoryRetention::off;
  headline_->setText(off ? QStringLiteral("History is off") : QStringLiteral("No corrections yet"));
  sentence_->setText(off ? QStringLiteral("Turn it back on to be able to undo a correction later.")
                         : QStringLiteral("Anything Quellmar changes shows up here, with what it replaced."));
}

void EmptyHistoryView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ui::paintSymbol(painter, symbol_->geometry(), "clock.arrow.circlepath", ui::color(ui::ColorRole::tertiary, palette()));
}

}  // namespace quellmar::history_ui
