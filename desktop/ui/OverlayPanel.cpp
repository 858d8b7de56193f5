/*
 * A top-level window that takes neither focus nor mouse input and draws the current view over
 * whatever lies below. Presenting stores the view, the pulse and whether a compositor runs, and
 * painting reads only those and the clock. A settled view is repainted by its pulse animation,
 * whereas a composited scanning view requests its next frame from within each paint. The screen
 * list gives every screen in both device pixels and logical units, primary first.
 */
#include "desktop/ui/OverlayPanel.h"

#include "desktop/ui/OverlayPainting.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "platform/display/Compositor.h"
#include "platform/ui/Colors.h"

namespace quellmar {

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
  // The old pulse has to stop first, or it would go on writing `pulse_` for the new view.
  pulseAnimation_.reset();
  pulse_ = 0;
  // Rounds outwards so that no edge is cut: a span from 10.4 to 20.2 becomes 10 to 21.
  setGeometry(QRectF(frame.minX(), frame.minY(), frame.size.width, frame.size.height).toAlignedRect());
  composited_ = platform::isCompositorRunning();
  if (composited_) {
    // A mask set by an earlier uncomposited showing would otherwise still clip the panel.
    clearMask();
  } else {
    setMask(overlayOutlines(view_));
  }
  if (view_.style == OverlayStyle::settled) {
    pulseAnimation_ = startSettledPulse(this, [this](double value) {
      pulse_ = value;
      update();
    });
  }
  show();
  raise();
  update();
}

void OverlayPanel::orderOut() {
  pulseAnimation_.reset();
  hide();
}

// Holds the pulse at a fixed value; a running animation would overwrite it at its next step.
void OverlayPanel::setPulse(double value) {
  pulseAnimation_.reset();
  pulse_ = value;
  update();
}

void OverlayPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Source mode replaces the pixels, alpha included. Blending a transparent fill over them would
  // change nothing and leave the previous frame visible.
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
  paintOverlay(painter, view_, width(), clock_(), pulse_);
  // The band moves every frame while scanning.
  if (view_.style == OverlayStyle::scanning && windowHandle()) windowHandle()->requestUpdate();
}

QList<QScreen*> screensPrimaryFirst() {
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    // The others keep their order: A, B, C with B as primary becomes B, A, C. Without a primary
    // screen the list stays as Qt gave it.
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  return screens;
}

std::vector<OverlayScreen> QtOverlayDesktop::screens() const {
  std::vector<OverlayScreen> out;
  for (const QScreen* screen : screensPrimaryFirst()) {
    // A scaled screen keeps its corner where the X server has it and
    // shrinks from there.
    const QRect g = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    // At a ratio of 1.5, a logical 1280 by 720 screen is 1920 by 1080 in pixels, with the same
    // corner in both.
    out.push_back({.pixels = {{double(g.x()), double(g.y())}, {g.width() * ratio, g.height() * ratio}},
                   .logical = {{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}}});
  }
  return out;
}

}  // namespace quellmar
