#pragma once

#include <QColor>

class QWidget;

namespace quellmar::onboarding {

// The setup window's look: near black whatever the desktop's palette, with
// only the accent (the desktop's selection colour) taken from the desktop.

// White drawn at `opacity`.
QColor white(qreal opacity);

// `color` at `opacity` times its own alpha.
QColor faded(QColor color, qreal opacity);

// The side of a symbol drawn in the size of text of `points` on the
// 13-point body scale (a line's height), so that symbols grow with the
// desktop font.
qreal symbolSide(qreal points);

// Gives `window` the dark palette (ui::darkPalette) and keeps its accent in step with the
// desktop's selection colour.
void useDarkLook(QWidget* window);

}  // namespace quellmar::onboarding
