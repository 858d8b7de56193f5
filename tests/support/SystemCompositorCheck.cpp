// The X display's compositor check as the process's, as the application
// installs it: for programs that show the overlay or messages on a real
// session.
#include "platform/display/Compositor.h"
#include "platform/display/linux/X11Compositor.h"

namespace {

const bool installed = [] {
  quellmar::platform::installCompositorCheck(quellmar::platform::isX11CompositorRunning);
  return true;
}();

}  // namespace
