#pragma once

#include <chrono>
#include <set>
#include <string>

#include "platform/session/SessionFacts.h"

namespace quellmar::platform {

// What this process sees of its session: the environment, the globals the
// Wayland compositor offers it, the probed names on the session bus and the
// shortcuts portal's version. Blocks, each question bounded by `limit`; the
// bus questions need the Qt application. Starts no service: a portal that
// does not run yet counts as none.
SessionFacts probeSession(std::chrono::milliseconds limit);

// The interface names of the globals the compositor at WAYLAND_DISPLAY
// offers; empty when it cannot be reached or did not answer within `limit`.
std::set<std::string> waylandGlobals(std::chrono::milliseconds limit);

// Whether the compositor at WAYLAND_DISPLAY answers within `limit`.
bool isWaylandDisplayReachable(std::chrono::milliseconds limit);

}  // namespace quellmar::platform
