#pragma once

#include <QWidget>

#include <optional>

#include "app/DesktopNotes.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {
class Preferences;
class ShortcutRecorder;
namespace platform {
class KeyboardMap;
}
}  // namespace quellmar

class QCheckBox;
class QComboBox;

namespace quellmar::onboarding {

class TriggerRow;

// The two ways to start a correction, each switched on or off and given
// its key, and a row saying that every correction can be undone. Every
// change goes straight into the settings. In a Wayland session a trigger
// the desktop cannot serve is greyed and says why, and a last row tells
// what else does not work there.
class TriggersPage final : public QWidget {
 public:
  TriggersPage(Preferences& preferences, const platform::KeyboardMap* layout,
               const platform::SessionCapabilities& session, QWidget* parent = nullptr);

  TriggerRow* doubleTapRow() const { return doubleTapRow_; }
  TriggerRow* hotKeyRow() const { return hotKeyRow_; }
  TriggerRow* undoRow() const { return undoRow_; }
  // None where everything works.
  TriggerRow* desktopRow() const { return desktopRow_; }
  QCheckBox* doubleTapBox() const { return doubleTapBox_; }
  QComboBox* modifierPicker() const { return modifierPicker_; }
  QCheckBox* hotKeyBox() const { return hotKeyBox_; }
  ShortcutRecorder* recorder() const { return recorder_; }

 private:
  TriggerRow* makeDoubleTapRow(std::optional<TriggerNote> desktop);
  TriggerRow* makeHotKeyRow(const platform::KeyboardMap* layout, std::optional<TriggerNote> desktop);
  TriggerRow* makeUndoRow();
  TriggerRow* makeDesktopRow(const platform::SessionCapabilities& session);

  Preferences& preferences_;
  TriggerRow* doubleTapRow_;
  TriggerRow* hotKeyRow_;
  TriggerRow* undoRow_;
  TriggerRow* desktopRow_ = nullptr;
  QCheckBox* doubleTapBox_ = nullptr;
  QComboBox* modifierPicker_ = nullptr;
  QCheckBox* hotKeyBox_ = nullptr;
  ShortcutRecorder* recorder_ = nullptr;
};

}  // namespace quellmar::onboarding
