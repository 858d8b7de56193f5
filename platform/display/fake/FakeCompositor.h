#pragma once

namespace quellmar::platform {

// Makes isCompositorRunning() answer `running` from now on: for tests of
// views on a session whose compositor they know (desktop-session
// --compositor starts one).
void installFakeCompositor(bool running);

}  // namespace quellmar::platform
