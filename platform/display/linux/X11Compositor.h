#pragma once

namespace quellmar::platform {

// Whether a compositing manager owns the _NET_WM_CM_S<screen> selection of
// the application's display. Main thread only; needs the application's Qt
// display connection.
bool isX11CompositorRunning();

}  // namespace quellmar::platform
