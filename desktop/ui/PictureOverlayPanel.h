#pragma once

#include <QAbstractAnimation>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "desktop/OverlayDesktop.h"
#include "desktop/ui/OverlayPanel.h"
#include "platform/display/ScreenPicture.h"

namespace quellmar {

// The overlay where a desktop lets no window place itself (Wayland): the
// panel's drawing, painted into pictures that the desktop shows above every
// window, frame by frame while the band moves or the highlight pulses.
class PictureOverlayPanel final : public OverlaySurface {
 public:
  static constexpr std::chrono::milliseconds frameInterval{16};

  PictureOverlayPanel(std::unique_ptr<platform::ScreenPicture> picture, OverlayClock clock);
  ~PictureOverlayPanel() override;

  void present(const platform::Rect& frame, OverlayView view) override;
  void orderOut() override;

  // The picture for the view shown now, at `scale` device pixels per pixel.
  QImage paint(double scale) const;

 private:
  void draw();

  std::unique_ptr<platform::ScreenPicture> picture_;
  OverlayClock clock_;
  platform::Rect frame_;
  OverlayView view_;
  double pulse_ = 0;
  bool shown_ = false;
  bool dirty_ = false;
  QObject context_;
  QTimer frames_;
  std::unique_ptr<QAbstractAnimation> pulseAnimation_;
};

// The screens as Qt sees them (a Wayland desktop's logical pixels, which its
// programs' rectangles use too), and panels of the kind above.
class PictureOverlayDesktop final : public OverlayDesktop {
 public:
  using PictureMaker = std::function<std::unique_ptr<platform::ScreenPicture>()>;

  explicit PictureOverlayDesktop(PictureMaker makePicture, OverlayClock clock = secondsSinceReferenceDate)
      : makePicture_(std::move(makePicture)), clock_(std::move(clock)) {}

  std::vector<OverlayScreen> screens() const override;
  std::unique_ptr<OverlaySurface> makePanel() override {
    return std::make_unique<PictureOverlayPanel>(makePicture_(), clock_);
  }

 private:
  PictureMaker makePicture_;
  OverlayClock clock_;
};

}  // namespace quellmar
