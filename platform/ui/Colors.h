#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace quellmar::ui {

// The windows' colours, all taken from a palette so that light and dark
// desktops both read well. The text roles are the palette's window text at
// falling strengths; accent is the selection colour (Qt 6.4 has no accent
// role of its own).
enum class ColorRole {
  primary,
  secondary,
  tertiary,
  quinary,
  separator,
  textBackground,
  accent,
  // The system's green, red, orange and yellow, brightened a little on a
  // dark palette; orange darker on a light one, to read as text.
  green,
  red,
  orange,
  yellow,
};

QColor color(ColorRole role, const QPalette& palette = QGuiApplication::palette());

// Whether `palette` draws light text on a dark window.
bool isDark(const QPalette& palette);

// How far apart two opaque colours stand, as the ratio of their relative
// luminances (WCAG 2): 1 for the same colour, 21 for black on white.
qreal contrastRatio(const QColor& a, const QColor& b);

}  // namespace quellmar::ui
