#pragma once

#include "platform/accessibility/AttributeValue.h"

namespace quellmar::onboarding {

// Where the drag-to-allow panel lies beside the setup window: as wide as
// the window less 12 on each side, at most 470, centred 14 under its frame,
// or 14 over it when the work area has no room below, else at the foot of
// the work area. `window` (the frame drawn around it included) and `area`
// are in device pixels, `height` in device-independent pixels, `scale`
// device pixels to one of those; so is the result, in device pixels.
platform::Rect panelFrame(const platform::Rect& window, const platform::Rect& area, double height, double scale);

}  // namespace quellmar::onboarding
