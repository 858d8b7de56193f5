#pragma once

#include <string>

#include "platform/session/SessionCapabilities.h"

namespace quellmar::testing {

// Sessions as the start-up probe sees them, for the windows that tell what
// works where.

inline platform::BuiltAdapters everyAdapter() {
  const auto all = allCases<platform::CapabilityAdapter>();
  return {all.begin(), all.end()};
}

// GNOME on Wayland with its settings daemon, without Quellmar's extension.
inline platform::SessionFacts gnomeWithoutExtension() {
  return {.type = platform::SessionType::wayland,
          .desktopNames = {"GNOME"},
          .busNames = {std::string(platform::bus_names::gnomeShell), std::string(platform::bus_names::gnomeMediaKeys)}};
}

// sway with its IPC socket and every wlroots protocol Quellmar speaks.
inline platform::SessionFacts swayWithEverything() {
  return {.type = platform::SessionType::wayland,
          .desktopNames = {"sway"},
          .waylandGlobals = {std::string(platform::wayland_globals::virtualKeyboard),
                             std::string(platform::wayland_globals::dataControl),
                             std::string(platform::wayland_globals::layerShell)},
          .swaySocket = true};
}

// What this build would decide there if it made every adapter.
inline platform::SessionCapabilities decidedWithEveryAdapter(const platform::SessionFacts& facts) {
  return platform::SessionCapabilities::decide(facts, everyAdapter());
}

}  // namespace quellmar::testing
