#include "desktop/HotKeyMonitor.h"

namespace quellmar {

void HotKeyMonitor::handleFire() {
  if (onFire) onFire();
}

}  // namespace quellmar
