#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "platform/process/OperatingSystemVersion.h"

namespace quellmar::platform {

namespace {

std::string osRelease() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream file(path);
    if (!file) continue;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }
  return {};
}

std::string kernelRelease() {
  utsname names{};
  return uname(&names) == 0 ? names.release : "";
}

}  // namespace

std::string operatingSystemVersionString() {
  return operatingSystemVersionString(osReleasePrettyName(osRelease()), kernelRelease());
}

}  // namespace quellmar::platform
