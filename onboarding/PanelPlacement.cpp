/*
 * The panel's width is settled before its place, since both the centring and the clamp to the work
 * area need it.
 */
#include "onboarding/PanelPlacement.h"

#include <algorithm>

namespace quellmar::onboarding {

namespace {

constexpr double widest = 470;
constexpr double sideMargin = 12;
constexpr double gap = 14;

}  // namespace

platform::Rect panelFrame(const platform::Rect& window, const platform::Rect& area, double height, double scale) {
  const double width = std::max(0.0, std::min(window.size.width - 2 * sideMargin * scale, widest * scale));
  const double tall = height * scale;
  const double x = std::clamp(window.minX() + (window.size.width - width) / 2, area.minX(),
                              std::max(area.minX(), area.maxX() - width));
  double y = window.maxY() + gap * scale;
  if (y + tall > area.maxY()) {
    // With an area from 0 to 1000, a window from 50 to 950, scale 1 and height 100, below ends at
    // 1064 and above starts at -64, so y becomes 886.
    const double above = window.minY() - gap * scale - tall;
    y = above >= area.minY() ? above : std::max(area.minY(), area.maxY() - gap * scale - tall);
  }
  return {{x, y}, {width, tall}};
}

}  // namespace quellmar::onboarding
