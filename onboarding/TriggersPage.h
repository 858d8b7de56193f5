#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "app/DesktopNotes.h"
#include "onboarding/DesktopBindingRows.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {
class Preferences;
class ShortcutRecorder;
namespace platform {
class DesktopShortcutSetting;
class KeyboardMap;
}
}  // namespace quellmar

class QCheckBox;
class QComboBox;

namespace quellmar::onboarding {

class TriggerRow;

// What the Triggers page binds the shortcut with where the desktop runs it.
struct DesktopBinding {
  // GNOME's keyboard settings; none elsewhere.
  platform::DesktopShortcutSetting* shortcut = nullptr;
  // None: no check of a line the user adds.
  CommandTriggerCatcher catchCommandTriggers = {};
  // What the compositor's binding line runs.
  std::string correctionCommand = "quellmar --correct";
};

// The two ways to start a correction, each switched on or off and given
// its key, and a row saying that every correction can be undone. Every
// change goes straight into the settings. In a Wayland session a trigger
// the desktop cannot serve is greyed and says why, and a last row tells
// what else does not work there. Where the desktop runs the shortcut
// itself, a row under the shortcut's binds it there: on GNOME it adds the
// shortcut to GNOME's settings when asked; where the user binds it in a
// wlroots compositor's configuration, it shows the line and checks it.
class TriggersPage final : public QWidget {
 public:
  TriggersPage(Preferences& preferences, const platform::KeyboardMap* layout,
               const platform::SessionCapabilities& session, DesktopBinding binding = {}, QWidget* parent = nullptr);

  TriggerRow* doubleTapRow() const { return doubleTapRow_; }
  TriggerRow* hotKeyRow() const { return hotKeyRow_; }
  TriggerRow* undoRow() const { return undoRow_; }
  // None where everything works.
  TriggerRow* desktopRow() const { return desktopRow_; }
  // None where the desktop runs no shortcut for Quellmar.
  TriggerRow* bindingRow() const { return bindingRow_; }
  QCheckBox* doubleTapBox() const { return doubleTapBox_; }
  QComboBox* modifierPicker() const { return modifierPicker_; }
  QCheckBox* hotKeyBox() const { return hotKeyBox_; }
  ShortcutRecorder* recorder() const { return recorder_; }

 private:
  TriggerRow* makeDoubleTapRow(std::optional<TriggerNote> desktop);
  TriggerRow* makeHotKeyRow(const platform::KeyboardMap* layout, std::optional<TriggerNote> desktop,
                            bool recordsForConfiguration);
  TriggerRow* makeUndoRow();
  TriggerRow* makeDesktopRow(const platform::SessionCapabilities& session);
  TriggerRow* makeBindingRow(const platform::SessionCapabilities& session, const platform::KeyboardMap* layout,
                             DesktopBinding binding);

  Preferences& preferences_;
  TriggerRow* doubleTapRow_;
  TriggerRow* hotKeyRow_;
  TriggerRow* undoRow_;
  TriggerRow* desktopRow_ = nullptr;
  TriggerRow* bindingRow_ = nullptr;
  QCheckBox* doubleTapBox_ = nullptr;
  QComboBox* modifierPicker_ = nullptr;
  QCheckBox* hotKeyBox_ = nullptr;
  ShortcutRecorder* recorder_ = nullptr;
};

}  // namespace quellmar::onboarding
