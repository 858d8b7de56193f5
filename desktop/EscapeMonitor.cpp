#include "desktop/EscapeMonitor.h"

#include "platform/log/Logger.h"

namespace quellmar {

void EscapeMonitor::handlePress() {
  platform::Logger::app().info("Cancel key pressed");
  if (onPress) onPress();
}

}  // namespace quellmar
