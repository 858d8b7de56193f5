#include "onboarding/TriggerSettingsWatch.h"

#include "app/Preferences.h"
#include "platform/ui/Binding.h"

namespace quellmar::onboarding {

void watchTriggerSettings(QObject* owner, const Preferences& preferences, const std::function<void()>& changed) {
  const auto hold = [&](const auto& value) {
    ui::holdSubscription(owner, value.observe([changed](const auto&) { changed(); }));
  };
  hold(preferences.isDoubleTapEnabled());
  hold(preferences.doubleTapModifier());
  hold(preferences.isHotKeyEnabled());
  hold(preferences.hotKey());
  changed();
}

}  // namespace quellmar::onboarding
