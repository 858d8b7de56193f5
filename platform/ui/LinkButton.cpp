/*
 * Draws a flat push button as link text with an optional symbol after it. sizeHint and paintEvent
 * rely on the same margin, spacing and symbol size, so a change to one has to be matched in the
 * other or the symbol no longer fits.
 */
#include "platform/ui/LinkButton.h"

#include <QPainter>

#include <cmath>

#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::ui {

namespace {

constexpr int focusMargin = 2;
constexpr int symbolSpacing = 3;

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // Has Qt repaint when the pointer enters or leaves, which the underline depends on.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An empty name removes the symbol. The size hint changes with it, so the layout is told as well
// as the painter.
void LinkButton::setTrailingSymbol(std::string_view name) {
  trailingSymbol_ = std::string(name);
  updateGeometry();
  update();
}

qreal LinkButton::symbolSide() const {
  return trailingSymbol_.empty() ? 0 : QFontMetricsF(ui::font(TextStyle::caption)).ascent();
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // With text 60 wide and a symbol side of 9.4, this gives 3 + 10 = 13, and the hint is 60 + 13 +
  // 4 = 77 wide.
  const int symbol = trailingSymbol_.empty() ? 0 : symbolSpacing + static_cast<int>(std::ceil(symbolSide()));
  return QSize(metrics.horizontalAdvance(text()) + symbol, metrics.height()) + QSize(2 * focusMargin, 2 * focusMargin);
}

QSize LinkButton::minimumSizeHint() const { return sizeHint(); }

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont shown = font();
  shown.setUnderline(isEnabled() && (underMouse() || hasFocus()));
  painter.setFont(shown);
  const QColor ink = isEnabled() ? color(ColorRole::accent, palette()) : color(ColorRole::tertiary, palette());
  painter.setPen(ink);
  const QRect textArea = rect().adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
  if (trailingSymbol_.empty()) {
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, text());
  } else {
    // Left-aligned here, as the symbol's position is counted from the text's left edge.
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
    const qreal side = symbolSide();
    const qreal left = textArea.left() + fontMetrics().horizontalAdvance(text()) + symbolSpacing;
    // center() names a whole pixel; the added 0.5 moves to the middle of it.
    paintSymbol(painter, QRectF(left, textArea.center().y() + 0.5 - side / 2, side, side), trailingSymbol_, ink);
  }
  if (hasFocus()) paintFocusFrame(painter, this, rect());
}

}  // namespace quellmar::ui
