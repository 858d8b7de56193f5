#pragma once

#include <functional>
#include <string_view>

#include "platform/defaults/UserDefaults.h"

namespace quellmar {

// Stored true once the setup window has been completed.
inline constexpr std::string_view onboardingCompletedKey = "hasCompletedOnboarding";

// Whether the setup window opens by itself at launch: when setup was never
// completed ("hasCompletedOnboarding" false or missing), or when it was but
// Accessibility is not allowed (asked only then). Logs "Opening setup at
// launch" when it does. The on-device model's readiness is not consulted.
bool opensSetupAtLaunch(const platform::UserDefaults& defaults, const std::function<bool()>& isAccessibilityTrusted);

}  // namespace quellmar
