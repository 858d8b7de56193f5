#pragma once

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

#include "desktop/OverlayDesktop.h"

class QScreen;

namespace quellmar {

// Seconds since 1 January 2001 UTC: the scanning band's phase follows it.
using OverlayClock = std::function<double()>;
double secondsSinceReferenceDate();

// The application's screens, the primary one first.
QList<QScreen*> screensPrimaryFirst();

// The overlay's borderless panel: above every window (override-redirect),
// on every desktop, never focused, clicks passing through, translucent.
// Without a compositor translucent pixels would show dark, so it then draws
// solid outlines through a shape.
class OverlayPanel final : public QWidget, public OverlaySurface {
 public:
  explicit OverlayPanel(OverlayClock clock = secondsSinceReferenceDate);

  void present(const platform::Rect& frame, OverlayView view) override;
  void orderOut() override;

  const OverlayView& view() const { return view_; }
  double pulse() const { return pulse_; }
  // Jumps the settled pulse to `value`, stopping its animation (screenshots).
  void setPulse(double value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OverlayClock clock_;
  OverlayView view_;
  double pulse_ = 0;
  bool composited_ = true;
  std::unique_ptr<QAbstractAnimation> pulseAnimation_;
};

// The screens as Qt sees them, and panels of the kind above.
class QtOverlayDesktop final : public OverlayDesktop {
 public:
  explicit QtOverlayDesktop(OverlayClock clock = secondsSinceReferenceDate) : clock_(std::move(clock)) {}

  std::vector<OverlayScreen> screens() const override;
  std::unique_ptr<OverlaySurface> makePanel() override { return std::make_unique<OverlayPanel>(clock_); }

 private:
  OverlayClock clock_;
};

}  // namespace quellmar
