#pragma once

#include <QLabel>

#include "platform/ui/Colors.h"

namespace quellmar::settings {

// The small text of notes and footers: the callout font, secondary when
// active and tertiary when not, wrapping onto as many lines as the width
// needs. Always plain text.
class SettingsNote : public QLabel {
  Q_OBJECT

 public:
  explicit SettingsNote(const QString& text, bool isActive = true, QWidget* parent = nullptr);

  void setText(const QString& text);
  void setActive(bool isActive);
  bool isActive() const { return role_ == ui::ColorRole::secondary; }
  // A colour of its own, for a note that warns (red).
  void setRole(ui::ColorRole role);
  ui::ColorRole role() const { return role_; }

 private:
  ui::ColorRole role_ = ui::ColorRole::secondary;
};

}  // namespace quellmar::settings
