/*
 * Keeps itself one pixel high while stretching sideways, and looks its colour up at each paint, so
 * no stored colour can go out of date.
 */
#include "platform/ui/Divider.h"

#include <QPainter>

#include "platform/ui/Colors.h"

namespace quellmar::ui {

Divider::Divider(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(1);
}

QSize Divider::sizeHint() const { return {1, 1}; }

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(ColorRole::separator, palette()));
}

}  // namespace quellmar::ui
