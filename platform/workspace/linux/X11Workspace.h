#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/workspace/Workspace.h"

namespace quellmar::platform {

// The X11 workspace on its own connection to DISPLAY. Fails, described,
// without DISPLAY, on a Wayland session, or when the display cannot be opened.
std::expected<std::unique_ptr<Workspace>, std::string> makeX11Workspace();

}  // namespace quellmar::platform
