#pragma once

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;

namespace quellmar::ui {
class ElidedLabel;
}

namespace quellmar::settings {

class SettingsNote;

// A row of a card: the title on the left, its controls at their own size
// on the right, 8 apart, and an optional note under the title that wraps.
// Controls without a text of their own (switches, pickers, recorders) take
// the title as their accessible name and the note as their description.
class SettingsLine : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsLine(const QString& title, QWidget* parent = nullptr);

  // Adds `control` at the right end of the row. `named` is the part of it
  // that takes the keyboard focus, when that is not the control itself.
  void addControl(QWidget* control, QWidget* named = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  // None hides the note's line.
  void setNote(const std::optional<QString>& note);
  // Active notes are secondary, inactive ones tertiary.
  void setNoteActive(bool isActive);
  SettingsNote* note() const { return note_; }

 private:
  void nameControls();

  ui::ElidedLabel* title_;
  QHBoxLayout* controls_;
  SettingsNote* note_;
  // The parts that take the title as their name; true: also when they
  // show a text of their own.
  std::vector<std::pair<QWidget*, bool>> named_;
};

}  // namespace quellmar::settings
