/*
 * Supplies system facts for the version string from os-release and uname.
 */
#include <sys/utsname.h>

#include "platform/process/OperatingSystemVersion.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

// The first file that can be read is taken, even if it has no PRETTY_NAME.
std::string osRelease() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    if (auto contents = readFileContents(path, 64 * 1024)) return std::move(*contents);
  }
  return {};
}

// Copied into a string before `names` goes out of scope; empty when uname fails.
std::string kernelRelease() {
  utsname names{};
  return uname(&names) == 0 ? names.release : "";
}

}  // namespace

std::string operatingSystemVersionString() {
  return operatingSystemVersionString(osReleasePrettyName(osRelease()), kernelRelease());
}

}  // namespace quellmar::platform
