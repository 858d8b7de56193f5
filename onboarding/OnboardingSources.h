#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>

#include "platform/observation/Observable.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {

class CorrectionHistory;
class PermissionsModel;
class Preferences;

namespace platform {
class KeyboardMap;
class UserDefaults;
}  // namespace platform

namespace onboarding {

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
};

}  // namespace onboarding
}  // namespace quellmar
