/*
 * Paints the overlay into an image and hands it to a screen picture. present() stores the view,
 * draws once and starts a timer; each tick calls draw(), which paints only when something has
 * changed or the scanning style is shown. The settled pulse does not paint by itself: it updates
 * pulse_ and sets dirty_, and the next tick picks that up.
 */
#include "desktop/ui/PictureOverlayPanel.h"

#include <QPainter>
#include <QScreen>

#include <cmath>

#include "desktop/ui/OverlayPainting.h"
#include "platform/ui/ScreenPictureImage.h"

namespace quellmar {

PictureOverlayPanel::PictureOverlayPanel(std::unique_ptr<platform::ScreenPicture> picture, OverlayClock clock)
    : picture_(std::move(picture)), clock_(std::move(clock)) {
  frames_.setInterval(frameInterval);
  frames_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frames_, &QTimer::timeout, &context_, [this] { draw(); });
}

PictureOverlayPanel::~PictureOverlayPanel() {
  pulseAnimation_.reset();
  if (shown_ && picture_) picture_->hide();
}

QImage PictureOverlayPanel::paint(double scale) const {
  // Rounded up so that a fractional scale cuts off no edge, and at least 1 so that an empty frame
  // still gives an image to paint on: a width of 101 at scale 1.5 is 151.5, so 152.
  QImage image(std::max(1, static_cast<int>(std::ceil(frame_.size.width * scale))),
               std::max(1, static_cast<int>(std::ceil(frame_.size.height * scale))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintOverlay(painter, view_, frame_.size.width, clock_(), pulse_);
  return image;
}

void PictureOverlayPanel::present(const platform::Rect& frame, OverlayView view) {
  frame_ = frame;
  view_ = std::move(view);
  pulse_ = 0;
  // Dropped for every style, so that an earlier view's pulse cannot write into the new one.
  pulseAnimation_.reset();
  if (view_.style == OverlayStyle::settled)
    pulseAnimation_ = startSettledPulse(&context_, [this](double value) {
      pulse_ = value;
      dirty_ = true;
    });
  shown_ = true;
  dirty_ = true;
  draw();
  frames_.start();
}

void PictureOverlayPanel::orderOut() {
  frames_.stop();
  pulseAnimation_.reset();
  shown_ = false;
  if (picture_) picture_->hide();
}

void PictureOverlayPanel::draw() {
  // Returns before dirty_ is cleared, so a change made while the picture is busy waits for a later
  // tick and is not lost.
  if (!shown_ || !picture_ || picture_->isBusy()) return;
  if (!dirty_ && view_.style != OverlayStyle::scanning) return;
  dirty_ = false;
  picture_->show(frame_, platform::screenPictureOf(paint(picture_->scaleAt(frame_))));
}

std::vector<OverlayScreen> PictureOverlayDesktop::screens() const {
  std::vector<OverlayScreen> out;
  for (const QScreen* screen : screensPrimaryFirst()) {
    const QRect g = screen->geometry();
    const platform::Rect logical{{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}};
    out.push_back({.pixels = logical, .logical = logical});
  }
  return out;
}

}  // namespace quellmar
