#pragma once

#include <optional>
#include <string_view>

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar::platform {

// The application a desktop entry file describes: "Name" and "Icon" of its
// [Desktop Entry] group. The name's control characters become spaces. None
// for an entry without a name (or a blank one) or one marked Hidden (a
// deleted application). Without an icon it gets the generic application icon.
std::optional<InstalledApplication> parseDesktopEntry(std::string_view contents);

// The application of an entry that the desktop's menus offer: as
// parseDesktopEntry, and none for an entry marked NoDisplay or whose Type
// is not Application.
std::optional<InstalledApplication> parseMenuEntry(std::string_view contents);

}  // namespace quellmar::platform
