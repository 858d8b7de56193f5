#pragma once

namespace quellmar::platform {

// Whether a compositing manager blends translucent windows on the
// application's display (it owns the _NET_WM_CM_S<screen> selection).
// Without one, a translucent window's fills show opaque. Main thread only;
// needs the application's Qt display connection.
bool isCompositorRunning();

}  // namespace quellmar::platform
