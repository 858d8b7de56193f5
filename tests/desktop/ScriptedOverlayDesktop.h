#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "desktop/OverlayDesktop.h"
#include "platform/concurrency/Clock.h"

namespace quellmar::desktop::testing {

struct Shown {
  platform::Rect frame;
  OverlayView view;
  // When it was shown, on the desktop's clock when it has one.
  std::optional<platform::Clock::Instant> at;
};

// Screens and panels of a scripted desktop; the panels report to it.
class ScriptedDesktop final : public OverlayDesktop {
 public:
  std::vector<platform::Rect> screenRects{{{0, 0}, {1280, 1024}}};
  double ratio = 1;
  int panelsMade = 0;
  std::vector<Shown> shown;
  int orderedOut = 0;
  const platform::Clock* clock = nullptr;

  // Scaled as Qt scales a screen: its corner stays, its size shrinks.
  std::vector<OverlayScreen> screens() const override {
    std::vector<OverlayScreen> out;
    for (const auto& pixels : screenRects)
      out.push_back({pixels, {pixels.origin, {pixels.size.width / ratio, pixels.size.height / ratio}}});
    return out;
  }
  std::unique_ptr<OverlaySurface> makePanel() override {
    ++panelsMade;
    return std::make_unique<Panel>(*this);
  }

 private:
  struct Panel final : OverlaySurface {
    explicit Panel(ScriptedDesktop& desktop) : desktop(desktop) {}
    void present(const platform::Rect& frame, OverlayView view) override {
      desktop.shown.push_back(
          {frame, std::move(view), desktop.clock ? std::optional(desktop.clock->now()) : std::nullopt});
    }
    void orderOut() override { ++desktop.orderedOut; }
    ScriptedDesktop& desktop;
  };
};

}  // namespace quellmar::desktop::testing
