/*
 * Gathers the os-release text and two session variables for the version string; when neither file
 * can be read, the empty text leads to the name "Linux".
 */
#include <cstdlib>

#include "platform/process/OperatingSystemVersion.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

std::string osRelease() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    if (auto contents = readFileContents(path, 64 * 1024)) return std::move(*contents);
  }
  return {};
}

// The view points into the environment itself, so it holds only until that variable is changed.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string operatingSystemVersionString() {
  return operatingSystemVersionString(osReleasePrettyName(osRelease()), environment("XDG_SESSION_TYPE"),
                                      environment("XDG_CURRENT_DESKTOP"));
}

}  // namespace quellmar::platform
