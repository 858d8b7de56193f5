#include "app/ui/StatusIcon.h"

#include <QPainter>
#include <QPixmap>
#include <map>

#include "platform/ui/Symbol.h"

namespace quellmar::status_icon {

QColor accentColor() { return QColor(0xF2, 0x71, 0x1C); }

QImage symbol(std::string_view name, QSize size, qreal devicePixelRatio, const QColor& tint) {
  return ui::symbolPixmap(name, tint, QSizeF(size), devicePixelRatio).toImage();
}

QImage badged(const QImage& image, const QColor& label) {
  if (image.isNull()) return image;
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(image.devicePixelRatio());
  result.fill(Qt::transparent);
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  const QRectF whole(QPointF(0, 0), size);
  const qreal d = size.height() / 3.2;
  const QRectF dot(size.width() - d, 0, d, d);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(whole, image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(whole, label);
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(accentColor());
  painter.drawEllipse(dot);
  return result;
}

QImage withProgressRing(const QImage& image, double progress) {
  if (image.isNull()) return image;
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  const qreal width = std::max<qreal>(1.5, size.height() / 9);
  const QRectF ring = QRectF(QPointF(0, 0), size).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(accentColor(), width, Qt::SolidLine, Qt::FlatCap));
  // Qt's angles are sixteenths of a degree, counter-clockwise from 3 o'clock.
  painter.drawArc(ring, 90 * 16, -static_cast<int>(std::clamp(progress, 0.0, 1.0) * 360 * 16));
  return result;
}

const QImage& updateBadgeImage(qreal devicePixelRatio) {
  static std::map<qreal, QImage> made;
  auto& image = made[devicePixelRatio];
  if (image.isNull()) {
    image = QImage(QSize(10, 10) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentColor());
    painter.drawEllipse(QRectF(0, 0, 10, 10));
  }
  return image;
}

}  // namespace quellmar::status_icon
