#pragma once

#include <functional>
#include <string>

#include "platform/observation/Subscription.h"

namespace quellmar {
class Preferences;
namespace platform {
class DesktopShortcutSetting;
class KeyboardMap;
}  // namespace platform
}  // namespace quellmar

namespace quellmar::onboarding {

class TriggerRow;

// Takes each `quellmar --correct` while the subscription lives.
using CommandTriggerCatcher = std::function<platform::Subscription(std::function<void()>)>;

// The row that adds the shortcut to GNOME's keyboard settings when the user
// asks, and takes it out again.
TriggerRow* makeDesktopShortcutRow(platform::DesktopShortcutSetting& shortcut);

// The row that shows the line binding the shortcut in a wlroots
// compositor's configuration, following the shortcut, and checks that a
// press of it reaches Quellmar.
TriggerRow* makeBindingLineRow(Preferences& preferences, const platform::KeyboardMap& layout,
                               CommandTriggerCatcher catchCommandTriggers, std::string command);

}  // namespace quellmar::onboarding
