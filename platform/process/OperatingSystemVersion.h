#pragma once

#include <string>
#include <string_view>

namespace quellmar::platform {

// The running system's version string, such as
// "Debian GNU/Linux 12 (bookworm), x11 session, GNOME": the distribution's
// pretty name from os-release, XDG_SESSION_TYPE and XDG_CURRENT_DESKTOP.
std::string operatingSystemVersionString();

// The PRETTY_NAME of an os-release file's contents, unquoted; "Linux" when
// it has none.
std::string osReleasePrettyName(std::string_view osRelease);

// "<pretty name>, <session type> session, <desktop>", leaving out a part
// that is empty.
std::string operatingSystemVersionString(std::string_view prettyName, std::string_view sessionType,
                                         std::string_view desktop);

}  // namespace quellmar::platform
