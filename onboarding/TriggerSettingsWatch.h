#pragma once

#include <functional>

class QObject;

namespace quellmar {
class Preferences;
}

namespace quellmar::onboarding {

// Calls `changed` now and after every change of the trigger settings (what
// `Preferences::triggerDescription` reads), for as long as `owner` lives.
void watchTriggerSettings(QObject* owner, const Preferences& preferences, const std::function<void()>& changed);

}  // namespace quellmar::onboarding
