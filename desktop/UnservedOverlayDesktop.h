#pragma once

#include "desktop/OverlayDesktop.h"

namespace quellmar {

// The overlay's desktop where nothing can draw over another window (the
// session's capabilities say why): no screens, and a panel that shows
// nothing, so that a correction runs without an overlay and no window of
// ours ever takes the focus from the field.
class UnservedOverlayDesktop final : public OverlayDesktop {
 public:
  std::vector<OverlayScreen> screens() const override { return {}; }
  std::unique_ptr<OverlaySurface> makePanel() override { return std::make_unique<Unshown>(); }

 private:
  class Unshown final : public OverlaySurface {
   public:
    void present(const platform::Rect&, OverlayView) override {}
    void orderOut() override {}
  };
};

}  // namespace quellmar
