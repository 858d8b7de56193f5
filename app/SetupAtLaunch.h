#pragma once

#include <functional>

#include "platform/defaults/UserDefaults.h"

namespace quellmar {

// Whether the setup window opens by itself at launch: when setup was never
// completed ("hasCompletedOnboarding" false or missing), or when it was but
// Accessibility is not allowed (asked only then). Logs "Opening setup at
// launch" when it does. The on-device model's readiness is not consulted.
bool opensSetupAtLaunch(const platform::UserDefaults& defaults, const std::function<bool()>& isAccessibilityTrusted);

}  // namespace quellmar
