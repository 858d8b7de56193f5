#pragma once

#include <expected>
#include <string>

#include "platform/observation/Observable.h"

namespace quellmar::platform {

// A shortcut kept in the desktop's own keyboard settings that runs
// `quellmar --correct`. Quellmar adds it only when the user asks; once
// added, it carries the correction shortcut while Quellmar holds one, and
// no key while it does not. Main thread only.
class DesktopShortcutSetting {
 public:
  DesktopShortcutSetting(const DesktopShortcutSetting&) = delete;
  DesktopShortcutSetting& operator=(const DesktopShortcutSetting&) = delete;
  virtual ~DesktopShortcutSetting() = default;

  virtual const Observable<bool>& isAdded() const = 0;
  // Adds it with the shortcut held now; the error says why nothing changed.
  virtual std::expected<void, std::string> add() = 0;
  // Takes it out of the desktop's settings.
  virtual std::expected<void, std::string> remove() = 0;

 protected:
  DesktopShortcutSetting() = default;
};

}  // namespace quellmar::platform
