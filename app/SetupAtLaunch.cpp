/*
 * Decides from one stored flag and the accessibility check whether setup opens.
 */
#include "app/SetupAtLaunch.h"

#include "platform/log/Logger.h"

namespace quellmar {

bool opensSetupAtLaunch(const platform::UserDefaults& defaults, const std::function<bool()>& isAccessibilityTrusted) {
  const auto stored = defaults.object(onboardingCompletedKey);
  // With nothing stored the pointer stays null, which counts as not completed.
  const bool* completed = stored ? stored->as<bool>() : nullptr;
  if (completed && *completed && isAccessibilityTrusted()) return false;
  platform::Logger::app().info("Opening setup at launch");
  return true;
}

}  // namespace quellmar
