#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace quellmar::ui {

// Fills the rounded rectangle `shape` with `fill` and, when `border` is
// given, draws a 1-pixel border in it just inside the edge: the card shape
// of the settings sections and the setup window.
void paintRoundedShape(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill,
                       const QColor& border = Qt::transparent);

}  // namespace quellmar::ui
