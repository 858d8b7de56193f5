/*
 * Runs the callback set for a firing; without one, nothing happens.
 */
#include "desktop/HotKeyMonitor.h"

#include "platform/concurrency/MainThread.h"

namespace quellmar {

void HotKeyMonitor::handleFire() {
  platform::assertMainThread();
  if (onFire) onFire();
}

}  // namespace quellmar
