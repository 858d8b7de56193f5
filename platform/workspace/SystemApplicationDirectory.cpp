// Which directory systemApplicationDirectory() hands out.
#include "platform/workspace/ApplicationDirectory.h"

#include "platform/util/InstalledAtStart.h"

namespace quellmar::platform {

namespace {
// Holds the function, not the directory, so nothing is looked up until the first question.
constinit InstalledAtStart<const ApplicationDirectory&()> installed("application directory");
}  // namespace

const ApplicationDirectory& systemApplicationDirectory() {
  // The first call fetches the installed function, the second runs it, on every request.
  return installed.get()();
}

void installSystemApplicationDirectory(const ApplicationDirectory& (*directory)()) {
  installed.install(directory);
}

}  // namespace quellmar::platform
