#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QRectF;
class QWidget;

namespace quellmar::onboarding {

// The setup window's look: near black whatever the desktop's palette, with
// only the accent (the desktop's selection colour) taken from the desktop.

// The window's own background, sRGB 0.075, 0.071, 0.075.
QColor backgroundColor();

// White drawn at `opacity`.
QColor white(qreal opacity);

// `color` at `opacity` times its own alpha.
QColor faded(QColor color, qreal opacity);

// The side of a symbol drawn in the size of text of `points` on the
// 13-point body scale (a line's height), so that symbols grow with the
// desktop font.
qreal symbolSide(qreal points);

// The dark palette of the setup window, with `accent` as its highlight.
QPalette darkPalette(const QColor& accent);

// Gives `window` the dark palette and keeps its accent in step with the
// desktop's selection colour.
void useDarkLook(QWidget* window);

// Fills the rounded rectangle `shape` with `fill` and, when `border` is
// given, draws a 1-pixel border in it just inside the edge.
void paintRoundedShape(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill,
                       const QColor& border = Qt::transparent);

}  // namespace quellmar::onboarding
