/*
 * Builds the connections to the desktop in a fixed order and hands them over as one object.
 * Windows, accessibility and clipboard are required, and the first to fail ends the build with its
 * reason; keyboard and mouse input may fail and leave input_ null.
 */
#include "app/LinuxDesktop.h"

#include "platform/log/Logger.h"
#include "platform/text/Utf.h"

namespace quellmar {

std::expected<std::unique_ptr<LinuxDesktop>, std::string> LinuxDesktop::create() {
  std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop());
  auto workspace = platform::makeX11Workspace();
  if (!workspace) return std::unexpected("no X11 windows: " + workspace.error());
  desktop->workspace_ = std::move(*workspace);
  // Needs the workspace already stored; workspace_ is also declared first, so it is destroyed
  // after accessibility_.
  auto accessibility = platform::AtspiAccessibility::create(*desktop->workspace_);
  if (!accessibility) return std::unexpected("no accessibility bus: " + accessibility.error());
  desktop->accessibility_ = std::move(*accessibility);
  auto pasteboard = platform::X11Pasteboard::create();
  if (!pasteboard) return std::unexpected("no clipboard: " + pasteboard.error());
  desktop->pasteboard_ = std::move(*pasteboard);
  auto input = platform::X11Input::create();
  if (input) {
    desktop->input_ = std::move(*input);
  } else {
    platform::Logger::app().error("Triggers are unavailable: {}", input.error().description());
    desktop->inputProblem_ = text::fromUtf8(input.error().message());
  }
  return desktop;
}

}  // namespace quellmar
