/*
 * Ties each subscription to the lifetime of `owner`, then calls `changed` once itself, so the
 * caller starts from the current settings.
 */
#include "onboarding/TriggerSettingsWatch.h"

#include "app/Preferences.h"
#include "platform/ui/Binding.h"

namespace quellmar::onboarding {

void watchTriggerSettings(QObject* owner, const Preferences& preferences, const std::function<void()>& changed) {
  for (auto& subscription : preferences.observeTriggerSettings(changed))
    ui::holdSubscription(owner, std::move(subscription));
  changed();
}

}  // namespace quellmar::onboarding
