#pragma once

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar::platform {

// A directory in which no application is installed, made on first use and
// never destroyed: the system's for tests whose applications exist only in
// the fakes.
const ApplicationDirectory& noInstalledApplications();

}  // namespace quellmar::platform
