#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace/linux/DesktopEntryDirectory.h"

namespace quellmar::platform {

// The desktop-entry id of the application that `process` runs, where no
// window property names it (Wayland): the id of its Flatpak sandbox, the
// entry its launcher started it from (GIO_LAUNCHED_DESKTOP_FILE, for the
// process GIO_LAUNCHED_DESKTOP_FILE_PID names), one of
// `ownedBusNames` (the well-known names it owns on the session bus, as a
// GApplication owns its id and a KDE application "org.kde.kwrite-<pid>"),
// else the entry named after or claimed by `accessibleName` (the name it
// gives the accessibility bus) or its program's file name. None when
// nothing names an installed entry.
std::optional<std::string> applicationIDOfProcess(pid_t process, std::string_view accessibleName,
                                                  const std::vector<std::string>& ownedBusNames,
                                                  const DesktopEntryDirectory& entries);

// The desktop-entry id a session bus name stands for: the name itself, or
// a KDE name without its "-<pid>" ending; none when it names no entry.
std::optional<std::string> applicationIDOfBusName(std::string_view busName, const DesktopEntryDirectory& entries);

}  // namespace quellmar::platform
