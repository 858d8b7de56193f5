#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "desktop/Shortcut.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "platform/observation/Observable.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {
class Preferences;
class UpdateController;
namespace platform {
class KeyboardMap;
}
}  // namespace quellmar

namespace quellmar::settings {

class SettingsLine;
class SettingsSwitch;

// The "General" tab: opening at login, the two triggers and the cancel
// key, each written straight into the settings. The shortcut and the
// cancel key never share a combination: each recorder refuses the other's
// and says so under its row. In a Wayland session each row also says how
// the desktop serves it, or why it cannot (and is then off), and a
// section tells how the overlay and pasting work there.
class GeneralSettingsView : public QWidget {
  Q_OBJECT

 public:
  // Without `updates` there is no row for the update checks.
  GeneralSettingsView(Preferences& preferences, UpdateController* updates, const platform::KeyboardMap* layout,
                      const platform::SessionCapabilities& session, QWidget* parent = nullptr);

  SettingsLine* launchAtLoginLine() const { return launchLine_; }
  SettingsSwitch* launchAtLoginSwitch() const { return launchSwitch_; }
  SettingsLine* doubleTapLine() const { return doubleTapLine_; }
  SettingsLine* hotKeyLine() const { return hotKeyLine_; }
  SettingsLine* cancelKeyLine() const { return cancelKeyLine_; }
  // The lines on the overlay and pasting; none on X11.
  const std::vector<SettingsLine*>& desktopLines() const { return desktopLines_; }
  ShortcutRecorder* hotKeyRecorder() const { return hotKeyRecorder_; }
  ShortcutRecorder* cancelKeyRecorder() const { return cancelKeyRecorder_; }

 private:
  QWidget* appSection();
  QWidget* triggersSection();
  QWidget* stoppingSection();
  QWidget* desktopSection();

  // One of the two shortcuts: its row, its setting, the other shortcut,
  // which it refuses, and its texts.
  struct Recorded {
    SettingsLine* line;
    const platform::Observable<Shortcut>& value;
    std::function<void(Shortcut)> store;
    const platform::Observable<Shortcut>& other;
    // The row's note for the display text of the keys.
    std::function<QString(const QString&)> note;
    // Follows the other shortcut's keys under the row when it is refused.
    QString refusal;
    ShortcutRecorder::AllowUnmodifiedKeys allowsUnmodifiedKeys;
    Shortcut fallback;
    // What the session serves it with; nothing serves it without one.
    platform::Capability capability;
  };
  ShortcutRecorder* recorder(const Recorded& recorded);

  Preferences& preferences_;
  UpdateController* updates_;
  const platform::KeyboardMap* layout_;
  platform::SessionCapabilities session_;
  SettingsLine* launchLine_ = nullptr;
  SettingsSwitch* launchSwitch_ = nullptr;
  SettingsLine* doubleTapLine_ = nullptr;
  SettingsLine* hotKeyLine_ = nullptr;
  SettingsLine* cancelKeyLine_ = nullptr;
  ShortcutRecorder* hotKeyRecorder_ = nullptr;
  ShortcutRecorder* cancelKeyRecorder_ = nullptr;
  std::vector<SettingsLine*> desktopLines_;
};

}  // namespace quellmar::settings
