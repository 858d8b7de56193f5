#include "app/root/WaylandParts.h"

#include "desktop/UnservedOverlayDesktop.h"
#include "platform/input/UnservedInput.h"
#include "platform/pasteboard/UnservedPasteboard.h"
#include "platform/workspace/linux/AtspiWorkspace.h"

namespace quellmar {

using platform::Capability;
using platform::CapabilityAdapter;

const platform::BuiltAdapters& waylandAdapters() {
  static const platform::BuiltAdapters built{CapabilityAdapter::atspi};
  return built;
}

WaylandParts makeWaylandParts(const asio::any_io_executor& main, platform::SessionCapabilities&) {
  WaylandParts parts;
  parts.workspace = platform::makeAtspiWorkspace(main);
  parts.pasteboard = std::make_unique<platform::UnservedPasteboard>();
  parts.hotKeys = std::make_unique<platform::UnservedHotKeys>();
  parts.rawInput = std::make_unique<platform::UnservedRawInput>();
  parts.syntheticKeys = std::make_unique<platform::UnservedSyntheticKeys>();
  parts.overlay = std::make_unique<UnservedOverlayDesktop>();
  return parts;
}

}  // namespace quellmar
