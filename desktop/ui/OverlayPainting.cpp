/*
 * Paints rounded highlights in one of two styles: an accent band that sweeps over the rects, or a
 * green highlight whose opacity follows a pulse. The drawing functions hold no state, since the
 * caller passes in the time and the pulse with every repaint. The window mask for unblended panels
 * is built from the same rounded shape, so a change to the painted geometry has to be made there
 * too. The pulse animation only reports numbers; repainting is up to its callback.
 */
#include "desktop/ui/OverlayPainting.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

#include "platform/ui/Colors.h"

namespace quellmar {
namespace {

QRectF toQt(const platform::Rect& rect) { return {rect.minX(), rect.minY(), rect.size.width, rect.size.height}; }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QPainterPath roundedShape(const QRectF& rect, double radius) {
  QPainterPath shape;
  shape.addRoundedRect(rect, radius, radius);
  return shape;
}

void paintScanning(QPainter& painter, const OverlayView& view, double width, double seconds) {
  const QColor accent = ui::color(ui::ColorRole::accent);
  const double phase = std::fmod(seconds, view.sweepDuration) / view.sweepDuration;
  const double band = std::max(0.28 * width, 48.0);
  // The sweep starts and ends just outside the panel, so the wrap to phase 0 shows no jump. For a
  // width of 400 the band is 112 wide and its centre runs from -56 to 456.
  const double centre = (width + band) * phase - band / 2;
  QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
  gradient.setColorAt(0, withAlpha(accent, 0));
  gradient.setColorAt(0.5, withAlpha(accent, 0.55));
  gradient.setColorAt(1, withAlpha(accent, 0));
  for (const auto& rect : view.rects) {
    const QRectF r = toQt(rect);
    const QPainterPath shape = roundedShape(r, view.cornerRadius);
    painter.fillPath(shape, withAlpha(accent, 0.16));
    // The clip belongs to this rect alone; left in place, it would cut off the next one. The
    // gradient keeps panel coordinates, so a single band crosses all rects in step.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(centre - band / 2, r.top(), band, r.height()), gradient);
    painter.restore();
    painter.strokePath(shape, QPen(withAlpha(accent, 0.4), 1));
  }
}

void paintSettled(QPainter& painter, const OverlayView& view) {
  const QColor green = ui::color(ui::ColorRole::green);
  for (const auto& rect : view.rects) {
    const QPainterPath shape = roundedShape(toQt(rect).adjusted(-2, -1, 2, 1), view.cornerRadius);
    painter.fillPath(shape, withAlpha(green, 0.28));
    painter.strokePath(shape, QPen(withAlpha(green, 0.6), 1));
  }
}

}  // namespace

QRegion overlayOutlines(const OverlayView& view) {
  QPainterPathStroker stroker;
  stroker.setWidth(2);
  QRegion region;
  for (const auto& rect : view.rects) {
    QRectF r = toQt(rect);
    // Must match the growth in paintSettled: a 100 by 20 rect becomes 104 by 22.
    if (view.style == OverlayStyle::settled) r.adjust(-2, -1, 2, 1);
    region += QRegion(stroker.createStroke(roundedShape(r, view.cornerRadius)).toFillPolygon().toPolygon());
  }
  return region;
}


void paintOverlay(QPainter& painter, const OverlayView& view, double width, double seconds, double pulse) {
  if (view.style == OverlayStyle::scanning) {
    paintScanning(painter, view, width, seconds);
  } else {
    // Opacity multiplies the colours' own alpha: at a pulse of 0.5 the 0.28 fill is drawn at 0.14.
    painter.setOpacity(pulse);
    paintSettled(painter, view);
  }
}

std::unique_ptr<QAbstractAnimation> startSettledPulse(QObject* context, std::function<void(double)> onValue) {
  auto group = std::make_unique<QSequentialAnimationGroup>();
  auto* rise = new QVariantAnimation(group.get());
  rise->setStartValue(0.0);
  rise->setEndValue(1.0);
  rise->setDuration(120);
  rise->setEasingCurve(QEasingCurve::OutQuad);
  group->addAnimation(rise);
  group->addPause(120);
  auto* fall = new QVariantAnimation(group.get());
  fall->setStartValue(1.0);
  fall->setEndValue(0.0);
  fall->setDuration(320);
  fall->setEasingCurve(QEasingCurve::InQuad);
  group->addAnimation(fall);
  // Connected before the start so that the first values arrive too. The pause sends none, which
  // leaves the last value standing, and destroying `context` ends the calls.
  for (auto* animation : {rise, fall})
    QObject::connect(animation, &QVariantAnimation::valueChanged, context,
                     [onValue](const QVariant& value) { onValue(value.toDouble()); });
  group->start();
  return group;
}

}  // namespace quellmar
