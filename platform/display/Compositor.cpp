// Which check isCompositorRunning() asks.
#include "platform/display/Compositor.h"

#include "platform/util/InstalledAtStart.h"

namespace quellmar::platform {

namespace {
// Being constinit, the slot is ready before any dynamic initializer runs, so no later construction
// can wipe out an installed check.
constinit InstalledAtStart<bool()> installed("compositor check");
}  // namespace

bool isCompositorRunning() { return installed.get()(); }

void installCompositorCheck(bool (*check)()) { installed.install(check); }

}  // namespace quellmar::platform
