#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/observation/Observable.h"
#include "platform/observation/Subscription.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {

class CorrectionHistory;
class PermissionsModel;
class Preferences;

namespace platform {
class DesktopShortcutSetting;
class KeyboardMap;
class UserDefaults;
}  // namespace platform

namespace onboarding {

// Quellmar's own GNOME Shell extension, which the setup window offers to
// install where the desktop needs it for the overlay.
struct ShellExtensionOffer {
  enum class State { notInstalled, waitingForLogin, running, outdated };
  std::function<State()> state;
  // Installs it for the user; fails, described.
  std::function<std::expected<void, std::string>()> install;
};

// What the setup window shows and changes: parts of the application
// model and of the desktop, all of which outlive the window. The pages
// keep no copy of any of it.
struct OnboardingSources {
  Preferences& preferences;
  PermissionsModel& permissions;
  CorrectionHistory& history;
  const platform::Observable<bool>& isPaused;
  // Starts a correction of the focused field, as a trigger does.
  std::function<void()> trigger;
  // Where "hasCompletedOnboarding" is stored.
  platform::UserDefaults& defaults;
  asio::any_io_executor mainExecutor;
  // Names the keys of the shortcut; none without an X display.
  const platform::KeyboardMap* layout = nullptr;
  // Whether the session has an accessibility service to switch on; none:
  // not asked, the page takes it as there.
  std::function<asio::awaitable<bool>()> hasAccessibilityService;
  // What the desktop serves, told beside the triggers.
  platform::SessionCapabilities session = platform::SessionCapabilities::x11();
  // Offered on GNOME on Wayland; none elsewhere.
  std::optional<ShellExtensionOffer> shellExtension = std::nullopt;
  // The shortcut in the desktop's keyboard settings (GNOME's), which the
  // Triggers page offers to add; none where the desktop has none.
  platform::DesktopShortcutSetting* desktopShortcut = nullptr;
  // Takes each `quellmar --correct` in place of a correction while the
  // subscription lives: how the Triggers page checks that a shortcut bound
  // in the desktop's configuration arrives. None: no check offered.
  std::function<platform::Subscription(std::function<void()>)> catchCommandTriggers = {};
  // What a shortcut bound in the desktop's configuration runs
  // (platform::correctionCommand()).
  std::string correctionCommand = "quellmar --correct";
};

}  // namespace onboarding
}  // namespace quellmar
