#pragma once

#include <QSizeF>

class QPainter;
class QPalette;
class QRectF;

namespace quellmar::onboarding {

// The application's icon, 92 by 92, with a glow of the accent colour around
// it. Painted by the welcome page, so it is no element to assistive
// technologies.
struct AppIconMark {
  static constexpr qreal side = 92;
  // How far the glow reaches past the icon on every side.
  static constexpr qreal glow = 24;

  // Draws the icon centred in `area`, which should leave `glow` around it.
  static void paint(QPainter& painter, const QRectF& area, const QPalette& palette);
};

}  // namespace quellmar::onboarding
