#include "onboarding/AppIconMark.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include "onboarding/OnboardingLook.h"
#include "onboarding/Shadow.h"
#include "platform/ui/Symbol.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal shadowRadius = 26;
constexpr qreal shadowOpacity = 0.3;

// The application's icon: the one the application was given, else the
// icon theme's, else a question mark.
QImage iconImage(qreal ratio, const QPalette& palette) {
  const QSizeF size(AppIconMark::side, AppIconMark::side);
  const QIcon given = QGuiApplication::windowIcon();
  QPixmap pixmap = given.isNull()
                       ? ui::appIconPixmap(platform::AppIcon::themed("quellmar"), size, ratio,
                                           palette.color(QPalette::WindowText))
                       : given.pixmap(size.toSize(), ratio);
  QImage image = pixmap.toImage().scaled((size * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

void AppIconMark::paint(QPainter& painter, const QRectF& area, const QPalette& palette) {
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QImage icon = iconImage(ratio, palette);
  const QRectF place(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  const QImage shadow = shadowOf(icon, shadowRadius, faded(palette.color(QPalette::Highlight), shadowOpacity));
  painter.drawImage(place.topLeft() - QPointF(shadowRadius, shadowRadius), shadow);
  painter.drawImage(place, icon);
}

}  // namespace quellmar::onboarding
