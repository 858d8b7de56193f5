/*
 * Calls the function given at construction with each message it receives.
 */
#include "platform/accessibility/linux/AtspiEventRelay.h"

namespace quellmar::platform {

void AtspiEventRelay::relay(const QDBusMessage& message) { onMessage_(message); }

}  // namespace quellmar::platform
