/*
 * Derives the colour of a role from a palette, choosing between light and dark variants by
 * comparing the lightness of window and text, and measures contrast from relative luminance.
 * Nothing is cached, so a caller that wants a new palette's colours calls color again.
 */
#include "platform/ui/Colors.h"

#include <algorithm>
#include <cmath>

namespace quellmar::ui {

namespace {

// Replaces the alpha rather than scaling it: window text at 0.92 comes out at 0.88 for the primary
// role, not at 0.81.
QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Undoes the sRGB transfer curve per channel before weighting, since the weights apply to linear
// light. The alpha is ignored.
qreal relativeLuminance(const QColor& color) {
  const auto linear = [](float channel) {
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

qreal contrastRatio(const QColor& a, const QColor& b) {
  const qreal first = relativeLuminance(a);
  const qreal second = relativeLuminance(b);
  // Taking the larger luminance as the numerator makes the result independent of the argument
  // order.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Equal lightness counts as light.
bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor color(ColorRole role, const QPalette& palette) {
  const QColor text = palette.color(QPalette::WindowText);
  const bool dark = isDark(palette);
  switch (role) {
    case ColorRole::primary: return withAlpha(text, 0.88);
    case ColorRole::secondary: return withAlpha(text, dark ? 0.62 : 0.58);
    case ColorRole::tertiary: return withAlpha(text, dark ? 0.4 : 0.35);
    case ColorRole::quinary: return withAlpha(text, 0.06);
    case ColorRole::separator: return withAlpha(text, dark ? 0.18 : 0.14);
    case ColorRole::textBackground: return palette.color(QPalette::Base);
    case ColorRole::accent: return palette.color(QPalette::Highlight);
    case ColorRole::green: return dark ? QColor(50, 215, 75) : QColor(30, 160, 60);
    case ColorRole::red: return dark ? QColor(255, 69, 58) : QColor(225, 40, 35);
    case ColorRole::orange: return dark ? QColor(255, 159, 10) : QColor(190, 95, 0);
    case ColorRole::yellow: return dark ? QColor(255, 214, 10) : QColor(225, 175, 0);
  }
  return text;
}

}  // namespace quellmar::ui
