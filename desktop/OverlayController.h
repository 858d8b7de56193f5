#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "desktop/OverlayDesktop.h"
#include "platform/observation/Observable.h"
#include "platform/observation/Subscription.h"
#include "platform/workspace/Workspace.h"

namespace quellmar {

// From the accessibility layer's screen pixels (top-left origin) to the
// windows' logical coordinates, through the screen the rectangle is on:
// both are top-left-origin, so only the screen's origin and scale differ
// (identity on an unscaled desktop).
platform::Rect flipToScreenCoordinates(const platform::Rect& rect, const OverlayScreen& screen);

// The owner of the one overlay panel, made on the first show and kept.
// Main thread only.
class OverlayController {
 public:
  OverlayController(OverlayDesktop& desktop, platform::Workspace* workspace);

  // Shows or replaces the overlay over the rectangles (screen pixels) that
  // have a positive size and lie on a screen.
  void show(const std::vector<platform::Rect>& rects, OverlayStyle style);
  void hide();

  void observeAppSwitches();
  void stopObservingAppSwitches();
  void appDidSwitch();

  static std::optional<platform::Rect> unionRect(const std::vector<platform::Rect>& rects);

  const platform::Observable<bool>& isVisible() const { return isVisible_; }
  bool isObservingAppSwitches() const { return activationObserver_.has_value(); }

  const double padding = 4;

 private:
  OverlayDesktop& desktop_;
  platform::Workspace* workspace_;
  platform::Observable<bool> isVisible_{false};
  std::unique_ptr<OverlaySurface> panel_;
  std::optional<platform::Subscription> activationObserver_;
  std::shared_ptr<OverlayController*> self_ = std::make_shared<OverlayController*>(this);
};

}  // namespace quellmar
