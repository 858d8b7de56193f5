/*
 * Paints the icon over a soft glow in the highlight colour. The icon is rendered on each paint,
 * while the glow is kept in Qt's pixmap cache and made again only when it is not found there.
 */
#include "onboarding/AppIconMark.h"

#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>
#include <QPalette>

#include "onboarding/OnboardingLook.h"
#include "onboarding/Shadow.h"
#include "platform/ui/Symbol.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal shadowRadius = 26;
constexpr qreal shadowOpacity = 0.3;

// The application's icon, scaled to exactly 92 by 92.
QImage iconImage(qreal ratio) {
  // At a ratio of 1.5 this is 138 by 138 pixels. The scaling below is needed because QIcon may
  // return a smaller pixmap than asked for.
  const QSize pixels = (QSizeF(AppIconMark::side, AppIconMark::side) * ratio).toSize();
  QImage image = ui::applicationIcon().pixmap(pixels, 1.0).toImage().scaled(pixels, Qt::IgnoreAspectRatio,
                                                                             Qt::SmoothTransformation);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

void AppIconMark::paint(QPainter& painter, const QRectF& area, const QPalette& palette) {
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QImage icon = iconImage(ratio);
  const QRectF place(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  const QColor colour = faded(palette.color(QPalette::Highlight), shadowOpacity);
  // Ratio and colour are both in the key, so another screen scale or accent gets its own shadow.
  const QString key = QStringLiteral("onboarding-icon-glow@%1:%2").arg(ratio).arg(colour.name(QColor::HexArgb));
  QPixmap shadow;
  if (!QPixmapCache::find(key, &shadow)) {
    shadow = QPixmap::fromImage(shadowOf(icon, shadowRadius, colour));
    QPixmapCache::insert(key, shadow);
  }
  painter.drawPixmap(place.topLeft() - QPointF(shadowRadius, shadowRadius), shadow);
  painter.drawImage(place, icon);
}

}  // namespace quellmar::onboarding
