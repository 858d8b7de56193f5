#pragma once

namespace quellmar::platform {

// Whether a compositing manager blends translucent windows on the
// application's display. Without one, a translucent window's fills show
// opaque. Main thread only. Asks the check installCompositorCheck() named;
// ends the process when there is none.
bool isCompositorRunning();

// Makes `check` the one isCompositorRunning() asks for the rest of the
// process; the composition root installs the display's this way, before
// any other thread runs.
void installCompositorCheck(bool (*check)());

}  // namespace quellmar::platform
