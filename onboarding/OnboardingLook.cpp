/*
 * Derives colours from a palette, ink() through faded(), and symbol sizes from the system font.
 */
#include "onboarding/OnboardingLook.h"

#include <QFontMetricsF>
#include <QPalette>

#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

QColor ink(const QPalette& palette, qreal opacity) {
  // The Active group keeps the ink unchanged while the window is inactive.
  return faded(palette.color(QPalette::Active, QPalette::WindowText), opacity);
}

QColor faded(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

qreal symbolSide(qreal points) { return QFontMetricsF(ui::systemFont(points, QFont::Medium)).height(); }

}  // namespace quellmar::onboarding
