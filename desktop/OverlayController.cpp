#include "desktop/OverlayController.h"

#include <algorithm>

#include "platform/log/Logger.h"

namespace quellmar {

using platform::Rect;

namespace {

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const double minX = std::max(a.minX(), b.minX()), minY = std::max(a.minY(), b.minY());
  const double maxX = std::min(a.maxX(), b.maxX()), maxY = std::min(a.maxY(), b.maxY());
  if (maxX <= minX || maxY <= minY) return std::nullopt;
  return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

void logAppSwitch() { platform::Logger::overlay().info("Hiding the overlay because the user switched apps"); }

Rect inset(const Rect& rect, double by) {
  return {{rect.minX() + by, rect.minY() + by}, {rect.size.width - 2 * by, rect.size.height - 2 * by}};
}

}  // namespace

Rect flipToScreenCoordinates(const Rect& rect, double devicePixelRatio) {
  if (devicePixelRatio <= 0) return rect;
  return {{rect.minX() / devicePixelRatio, rect.minY() / devicePixelRatio},
          {rect.size.width / devicePixelRatio, rect.size.height / devicePixelRatio}};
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
  // Another application's bounds may be anything: only what lies on the
  // screens is drawn, so the panel never outgrows them.
  const auto screens = desktop_.screens();
  const auto desktopArea = unionRect(screens);
  std::vector<Rect> kept;
  for (const Rect& rect : rects) {
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) continue;
    const auto visible = desktopArea ? intersection(rect, *desktopArea) : std::optional(rect);
    if (visible) kept.push_back(*visible);
  }
  const double ratio = desktop_.devicePixelRatio();
  for (Rect& rect : kept) rect = flipToScreenCoordinates(rect, ratio);
  const auto joined = unionRect(kept);
  if (!joined) {
    platform::Logger::overlay().error("Refusing to show overlay with no usable rects");
    return;
  }
  Rect frame = inset(*joined, -padding);
  if (desktopArea)
    frame = intersection(frame, flipToScreenCoordinates(*desktopArea, ratio)).value_or(*joined);

  OverlayView view{.style = style};
  for (const Rect& rect : kept)
    view.rects.push_back({{rect.minX() - frame.minX(), rect.minY() - frame.minY()}, rect.size});
  if (!panel_) panel_ = desktop_.makePanel();
  panel_->present(frame, std::move(view));
  isVisible_.set(true);
  observeAppSwitches();
}

void OverlayController::hide() {
  stopObservingAppSwitches();
  if (!isVisible_.get()) return;
  if (panel_) panel_->orderOut();
  isVisible_.set(false);
}

void OverlayController::observeAppSwitches() {
  if (activationObserver_ || !workspace_) return;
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
  logAppSwitch();
  hide();
}

}  // namespace quellmar
