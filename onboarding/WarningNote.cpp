/*
 * Keeps a strip free at the left of a plain text label and paints a warning triangle into it after
 * the label has drawn itself. Font, colour and margin are set together whenever the appearance
 * changes, because the triangle is sized from the font and takes its colour from the palette.
 */
#include "onboarding/WarningNote.h"

#include <QFontMetricsF>
#include <QPainter>

#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int markGap = 4;

// As tall as the text's capitals and ascenders.
int markSide() { return qRound(QFontMetricsF(ui::font(ui::TextStyle::subheadline)).ascent()); }

}  // namespace

WarningNote::WarningNote(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui::followAppearance(this, [this] {
    setFont(ui::font(ui::TextStyle::subheadline));
    QPalette shown = palette();
    shown.setColor(QPalette::WindowText, ui::color(ui::ColorRole::orange, shown));
    setPalette(shown);
    // Grows with the font, or larger text would run under the triangle: an ascent of 12 gives a
    // margin of 12 + 4 = 16.
    setContentsMargins(markSide() + markGap, 0, 0, 0);
  });
}

void WarningNote::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  QPainter painter(this);
  const qreal side = markSide();
  // Centres the triangle on the first line, also when the text wraps: a line height of 16 and a
  // side of 12 put it at 2.
  const qreal top = (QFontMetricsF(font()).height() - side) / 2;
  ui::paintSymbol(painter, QRectF(0, top, side, side), "exclamationmark.triangle.fill",
                  palette().color(QPalette::WindowText));
}

}  // namespace quellmar::onboarding
