// The desktop's application directory as the process's, as the application
// installs it: for test programs that name real or fixture applications.
#include "platform/workspace/linux/DesktopEntryDirectory.h"

namespace {

const bool installed = [] {
  quellmar::platform::installSystemApplicationDirectory(quellmar::platform::desktopEntries);
  return true;
}();

}  // namespace
