/*
 * Draws the overlay over rectangles given in screen pixels and takes it down when the user
 * switches applications. `show` clips the rectangles to the screens, converts them to logical
 * coordinates through one screen, frames them with padding and hands the panel a view relative to
 * that frame. It then subscribes to activations, and the first one leads through `appDidSwitch` to
 * `hide`, which ends the subscription. The panel itself is kept for the next `show`.
 */
#include "desktop/OverlayController.h"

#include <algorithm>

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar {

using platform::Rect;

namespace {

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const double minX = std::max(a.minX(), b.minX()), minY = std::max(a.minY(), b.minY());
  const double maxX = std::min(a.maxX(), b.maxX()), maxY = std::min(a.maxY(), b.maxY());
  // Rectangles that only touch at an edge share no area and give none.
  if (maxX <= minX || maxY <= minY) return std::nullopt;
  return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

void logAppSwitch() { platform::Logger::overlay().info("Hiding the overlay because the user switched apps"); }

// A negative `by` grows the rectangle: -4 moves each edge out by 4 and adds 8 to the width and
// height.
Rect inset(const Rect& rect, double by) {
  return {{rect.minX() + by, rect.minY() + by}, {rect.size.width - 2 * by, rect.size.height - 2 * by}};
}

// The screen that shows most of `area`; the first when none shows any.
const OverlayScreen* screenShowing(const Rect& area, const std::vector<OverlayScreen>& screens) {
  const OverlayScreen* best = screens.empty() ? nullptr : &screens.front();
  double shown = 0;
  for (const auto& screen : screens) {
    const auto common = intersection(area, screen.pixels);
    const double size = common ? common->size.width * common->size.height : 0;
    // Strictly greater, so on a tie the earlier screen stays.
    if (size > shown) {
      shown = size;
      best = &screen;
    }
  }
  return best;
}

}  // namespace

Rect flipToScreenCoordinates(const Rect& rect, const OverlayScreen& screen) {
  // Without a width on both sides there is no ratio to divide by, so the rectangle is returned as
  // it came. The negated test turns away NaN too.
  if (!(screen.pixels.size.width > 0) || !(screen.logical.size.width > 0)) return rect;
  // The widths give the scale for both axes. With pixels 3840 wide and logical 1920 the ratio is
  // 2: a left edge 200 pixels into the screen lands 100 logical units into it, and a width of 50
  // becomes 25.
  const double ratio = screen.pixels.size.width / screen.logical.size.width;
  return {{screen.logical.minX() + (rect.minX() - screen.pixels.minX()) / ratio,
           screen.logical.minY() + (rect.minY() - screen.pixels.minY()) / ratio},
          {rect.size.width / ratio, rect.size.height / ratio}};
}

OverlayController::OverlayController(OverlayDesktop& desktop, platform::Workspace* workspace)
    : desktop_(desktop), workspace_(workspace) {}

std::optional<Rect> OverlayController::unionRect(const std::vector<Rect>& rects) {
  if (rects.empty()) return std::nullopt;
  Rect joined = rects.front();
  for (const Rect& rect : rects) {
    const double minX = std::min(joined.minX(), rect.minX()), minY = std::min(joined.minY(), rect.minY());
    const double maxX = std::max(joined.maxX(), rect.maxX()), maxY = std::max(joined.maxY(), rect.maxY());
    joined = {{minX, minY}, {maxX - minX, maxY - minY}};
  }
  return joined;
}

void OverlayController::show(const std::vector<Rect>& rects, OverlayStyle style) {
  platform::assertMainThread();
  // Another application's bounds may be anything: only what lies on the
  // screens is drawn, so the panel never outgrows them.
  const auto screens = desktop_.screens();
  std::vector<Rect> pixelAreas, logicalAreas;
  for (const auto& screen : screens) {
    pixelAreas.push_back(screen.pixels);
    logicalAreas.push_back(screen.logical);
  }
  const auto desktopArea = unionRect(pixelAreas);
  std::vector<Rect> kept;
  for (const Rect& rect : rects) {
    // Written as a negated test so that a NaN size is skipped as well.
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) continue;
    // With no screen known there is nothing to clip to, and the rectangle is taken unchanged.
    const auto visible = desktopArea ? intersection(rect, *desktopArea) : std::optional(rect);
    if (visible) kept.push_back(*visible);
  }
  // One panel has one scale: the screen showing most of it decides.
  if (const auto pixels = unionRect(kept))
    if (const OverlayScreen* screen = screenShowing(*pixels, screens))
      for (Rect& rect : kept) rect = flipToScreenCoordinates(rect, *screen);
  const auto joined = unionRect(kept);
  // Returns before the panel is touched, so an overlay already shown stays as it is.
  if (!joined) {
    platform::Logger::overlay().error("Refusing to show overlay with no usable rects");
    return;
  }
  // The padding may reach past the desktop's edge, so the frame is cut back to the logical
  // desktop; if the two share no area, the unpadded rectangle is used.
  Rect frame = inset(*joined, -padding);
  if (const auto logicalDesktop = unionRect(logicalAreas))
    frame = intersection(frame, *logicalDesktop).value_or(*joined);

  OverlayView view{.style = style};
  // The panel draws from its own corner: a lone rectangle at x 100 gets a frame from 96 and is
  // drawn at 4, or at less where the frame was cut.
  for (const Rect& rect : kept)
    view.rects.push_back({{rect.minX() - frame.minX(), rect.minY() - frame.minY()}, rect.size});
  if (!panel_) panel_ = desktop_.makePanel();
  panel_->present(frame, std::move(view));
  isVisible_.set(true);
  observeAppSwitches();
}

void OverlayController::hide() {
  platform::assertMainThread();
  // Comes before the visibility check, so observing ends even when nothing is shown.
  stopObservingAppSwitches();
  if (!isVisible_.get()) return;
  if (panel_) panel_->orderOut();
  isVisible_.set(false);
}

void OverlayController::observeAppSwitches() {
  // Repeated calls to `show` keep the one subscription; without a workspace there is none.
  if (activationObserver_ || !workspace_) return;
  // `self_` is destroyed with the controller, so a callback arriving later fails to lock it and
  // only logs instead of reaching a dead object.
  std::weak_ptr<OverlayController*> weak = self_;
  activationObserver_ = workspace_->observeActivation([weak](const auto&) {
    if (const auto self = weak.lock()) {
      (*self)->appDidSwitch();
    } else {
      logAppSwitch();
    }
  });
}

void OverlayController::stopObservingAppSwitches() { activationObserver_.reset(); }

void OverlayController::appDidSwitch() {
  platform::assertMainThread();
  logAppSwitch();
  hide();
}

}  // namespace quellmar
