#include "platform/ui/LinkButton.h"

#include <QPainter>

#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"

namespace quellmar::ui {

namespace {

constexpr int focusMargin = 2;

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return QSize(metrics.horizontalAdvance(text()), metrics.height()) + QSize(2 * focusMargin, 2 * focusMargin);
}

QSize LinkButton::minimumSizeHint() const { return sizeHint(); }

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont shown = font();
  shown.setUnderline(isEnabled() && (underMouse() || hasFocus()));
  painter.setFont(shown);
  painter.setPen(isEnabled() ? color(ColorRole::accent, palette()) : color(ColorRole::tertiary, palette()));
  const QRect textArea = rect().adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
  painter.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, text());
  if (hasFocus()) paintFocusFrame(painter, this, rect());
}

}  // namespace quellmar::ui
