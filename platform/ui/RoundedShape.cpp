/*
 * Paints the fill first and the optional border over it, between save() and restore() so the
 * caller's painter state comes back.
 */
#include "platform/ui/RoundedShape.h"

#include <QPainter>
#include <QPen>

namespace quellmar::ui {

void paintRoundedShape(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill,
                       const QColor& border) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(shape, radius, radius);
  if (border.alpha() > 0) {
    painter.setPen(QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen straddles its path: moved in by 0.5, it stays inside `shape`.
    const QRectF inset = shape.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inset, radius - 0.5, radius - 0.5);
  }
  painter.restore();
}

}  // namespace quellmar::ui
