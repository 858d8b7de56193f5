#pragma once

#include <string>
#include <string_view>

namespace quellmar::platform {

// The running system's version string, such as
// "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64": the distribution's
// pretty name from os-release and the kernel release.
std::string operatingSystemVersionString();

// The PRETTY_NAME of an os-release file's contents, unquoted; "Linux" when
// it has none.
std::string osReleasePrettyName(std::string_view osRelease);

// "<pretty name>, kernel <release>", or the pretty name alone without a release.
std::string operatingSystemVersionString(std::string_view prettyName, std::string_view kernelRelease);

}  // namespace quellmar::platform
