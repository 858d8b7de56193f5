#include "onboarding/OnboardingBackground.h"

#include <QPainter>
#include <QPalette>
#include <QRadialGradient>

#include "onboarding/OnboardingLook.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal glowRadius = 340;
constexpr qreal glowOpacity = 0.13;
// The glow's centre as a fraction of the width and height: 8 % above the top.
constexpr QPointF glowCentre{0.5, -0.08};

}  // namespace

void paintOnboardingBackground(QPainter& painter, const QRect& area, const QPalette& palette) {
  painter.fillRect(area, palette.color(QPalette::Window));
  const QPointF centre(area.x() + area.width() * glowCentre.x(), area.y() + area.height() * glowCentre.y());
  QRadialGradient glow(centre, glowRadius);
  const QColor accent = palette.color(QPalette::Highlight);
  glow.setColorAt(0, faded(accent, glowOpacity));
  glow.setColorAt(1, faded(accent, 0));
  painter.fillRect(area, glow);
}

}  // namespace quellmar::onboarding
