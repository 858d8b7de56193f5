/*
 * Casts statuses 0 to 3 straight to the enum, whose order must match.
 */
#include "app/LaunchAtLogin.h"

namespace quellmar {

LaunchAtLogin launchAtLoginFromStatus(int status) {
  return status >= 0 && status <= 3 ? static_cast<LaunchAtLogin>(status) : LaunchAtLogin::off;
}

}  // namespace quellmar
