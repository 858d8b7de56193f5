#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The application id of a sandbox's .flatpak-info: "name" of its
// [Application] group; none when it has none.
std::optional<std::string> flatpakApplicationID(std::string_view flatpakInfo);

// The application id of the Flatpak sandbox `process` runs in; none for a
// process outside one (or one this user may not look into).
std::optional<std::string> flatpakApplicationIDOf(pid_t process);

}  // namespace quellmar::platform
