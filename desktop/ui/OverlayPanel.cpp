#include "desktop/ui/OverlayPanel.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QWindow>

#include <cmath>

#include "platform/display/Compositor.h"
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

// The outlines alone, for a panel whose fills would show opaque.
QRegion outlines(const OverlayView& view) {
  QPainterPathStroker stroker;
  stroker.setWidth(2);
  QRegion region;
  for (const auto& rect : view.rects) {
    QRectF r = toQt(rect);
    if (view.style == OverlayStyle::settled) r.adjust(-2, -1, 2, 1);
    region += QRegion(stroker.createStroke(roundedShape(r, view.cornerRadius)).toFillPolygon().toPolygon());
  }
  return region;
}

void paintScanning(QPainter& painter, const OverlayView& view, double width, double seconds) {
  const QColor accent = ui::color(ui::ColorRole::accent);
  const double phase = std::fmod(seconds, view.sweepDuration) / view.sweepDuration;
  const double band = std::max(0.28 * width, 48.0);
  const double centre = (width + band) * phase - band / 2;
  QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
  gradient.setColorAt(0, withAlpha(accent, 0));
  gradient.setColorAt(0.5, withAlpha(accent, 0.55));
  gradient.setColorAt(1, withAlpha(accent, 0));
  for (const auto& rect : view.rects) {
    const QRectF r = toQt(rect);
    const QPainterPath shape = roundedShape(r, view.cornerRadius);
    painter.fillPath(shape, withAlpha(accent, 0.16));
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

double secondsSinceReferenceDate() {
  constexpr double referenceDate = 978307200;  // 2001-01-01T00:00:00Z in Unix seconds
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000 - referenceDate;
}

OverlayPanel::OverlayPanel(OverlayClock clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      clock_(std::move(clock)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void OverlayPanel::present(const platform::Rect& frame, OverlayView view) {
  view_ = std::move(view);
  pulseAnimation_.reset();
  pulse_ = 0;
  setGeometry(toQt(frame).toAlignedRect());
  composited_ = platform::isCompositorRunning();
  if (composited_) {
    clearMask();
  } else {
    setMask(outlines(view_));
  }
  if (view_.style == OverlayStyle::settled) {
    // Fades in over 0.12 s, holds until 0.24 s, and is gone at 0.56 s.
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
    for (auto* animation : {rise, fall})
      connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pulse_ = value.toDouble();
        update();
      });
    pulseAnimation_ = std::move(group);
    pulseAnimation_->start();
  }
  show();
  raise();
  update();
}

void OverlayPanel::orderOut() {
  pulseAnimation_.reset();
  hide();
}

void OverlayPanel::setPulse(double value) {
  pulseAnimation_.reset();
  pulse_ = value;
  update();
}

void OverlayPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!composited_) {
    // Unblended, a translucent pixel shows dark: the shape lets the outlines
    // through, so they are drawn solid and steady.
    painter.fillRect(rect(), ui::color(view_.style == OverlayStyle::scanning ? ui::ColorRole::accent
                                                                             : ui::ColorRole::green));
    return;
  }
  if (view_.style == OverlayStyle::scanning) {
    paintScanning(painter, view_, width(), clock_());
    // The band moves every frame while scanning.
    if (windowHandle()) windowHandle()->requestUpdate();
  } else {
    painter.setOpacity(pulse_);
    paintSettled(painter, view_);
  }
}

std::vector<OverlayScreen> QtOverlayDesktop::screens() const {
  std::vector<OverlayScreen> out;
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  for (const QScreen* screen : screens) {
    // A scaled screen keeps its corner where the X server has it and
    // shrinks from there.
    const QRect g = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    out.push_back({.pixels = {{double(g.x()), double(g.y())}, {g.width() * ratio, g.height() * ratio}},
                   .logical = {{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}}});
  }
  return out;
}

}  // namespace quellmar
