#pragma once

#include <QWidget>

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
// change goes straight into the settings.
class TriggersPage final : public QWidget {
 public:
  TriggersPage(Preferences& preferences, const platform::KeyboardMap* layout, QWidget* parent = nullptr);

  TriggerRow* doubleTapRow() const { return doubleTapRow_; }
  TriggerRow* hotKeyRow() const { return hotKeyRow_; }
  TriggerRow* undoRow() const { return undoRow_; }
  QCheckBox* doubleTapBox() const { return doubleTapBox_; }
  QComboBox* modifierPicker() const { return modifierPicker_; }
  QCheckBox* hotKeyBox() const { return hotKeyBox_; }
  ShortcutRecorder* recorder() const { return recorder_; }

 private:
  TriggerRow* makeDoubleTapRow();
  TriggerRow* makeHotKeyRow(const platform::KeyboardMap* layout);
  TriggerRow* makeUndoRow();

  Preferences& preferences_;
  TriggerRow* doubleTapRow_;
  TriggerRow* hotKeyRow_;
  TriggerRow* undoRow_;
  QCheckBox* doubleTapBox_ = nullptr;
  QComboBox* modifierPicker_ = nullptr;
  QCheckBox* hotKeyBox_ = nullptr;
  ShortcutRecorder* recorder_ = nullptr;
};

}  // namespace quellmar::onboarding
