#pragma once

#include <memory>
#include <vector>

#include "desktop/OverlayStyle.h"
#include "platform/accessibility/AttributeValue.h"

namespace quellmar {

// What the overlay panel draws, in the panel's own coordinates (origin at
// its top-left corner, logical pixels).
struct OverlayView {
  std::vector<platform::Rect> rects;
  OverlayStyle style = OverlayStyle::scanning;
  double sweepDuration = 1.4;
  double cornerRadius = 4;

  friend bool operator==(const OverlayView&, const OverlayView&) = default;
};

// The click-through panel the overlay draws in.
class OverlaySurface {
 public:
  OverlaySurface() = default;
  OverlaySurface(const OverlaySurface&) = delete;
  OverlaySurface& operator=(const OverlaySurface&) = delete;
  virtual ~OverlaySurface() = default;

  // Moves the panel to `frame` (global logical coordinates), replaces its
  // content with a new `view` and raises it without activating anything.
  virtual void present(const platform::Rect& frame, OverlayView view) = 0;
  virtual void orderOut() = 0;
};

// A screen where the accessibility layer's screen pixels and the windows'
// logical coordinates see it; they differ when the desktop is scaled.
struct OverlayScreen {
  platform::Rect pixels;
  platform::Rect logical;

  friend bool operator==(const OverlayScreen&, const OverlayScreen&) = default;
};

// The screens, and the panel the overlay makes on its first show.
class OverlayDesktop {
 public:
  OverlayDesktop() = default;
  OverlayDesktop(const OverlayDesktop&) = delete;
  OverlayDesktop& operator=(const OverlayDesktop&) = delete;
  virtual ~OverlayDesktop() = default;

  // The screens, the primary one first; empty when none is known.
  virtual std::vector<OverlayScreen> screens() const = 0;
  virtual std::unique_ptr<OverlaySurface> makePanel() = 0;
};

}  // namespace quellmar
