#pragma once

#include <asio/any_io_executor.hpp>

#include <memory>

#include "platform/workspace/Workspace.h"

namespace quellmar::platform {

// The workspace of a Wayland session as the accessibility bus shows it: the
// application in front is the one whose top-level window the bus marks
// active (STATE_ACTIVE), its process the owner of its bus connection, its
// desktop entry what the process tells (applicationIDOfProcess). Followed
// through the toolkits' activation events from the first scan on, so that
// frontmostApplication() answers at once. Where windows lie is the
// compositor's to tell: rootPosition, windowFrame and workArea answer none.
// Main thread only.
std::unique_ptr<Workspace> makeAtspiWorkspace(asio::any_io_executor main);

}  // namespace quellmar::platform
