/*
 * Logs a press of the cancel key on the main thread, even when no callback is set.
 */
#include "desktop/EscapeMonitor.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar {

void EscapeMonitor::handlePress() {
  platform::assertMainThread();
  platform::Logger::app().info("Cancel key pressed");
  if (onPress) onPress();
}

}  // namespace quellmar
