#pragma once

#include <QRect>

class QPainter;
class QWidget;

namespace quellmar::ui {

// Draws the style's keyboard-focus frame around `area` of `widget`, for
// widgets that paint themselves.
void paintFocusFrame(QPainter& painter, const QWidget* widget, const QRect& area);

}  // namespace quellmar::ui
