/*
 * Draws small text in a colour role that can change later: role_ holds the current one, and both
 * the appearance callback and setRole style the label from it.
 */
#include "settings/SettingsNote.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/SafeText.h"

namespace quellmar::settings {

SettingsNote::SettingsNote(const QString& text, bool isActive, QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  setText(text);
  role_ = isActive ? ui::ColorRole::secondary : ui::ColorRole::tertiary;
  ui::followAppearance(this, [this] { ui::applyTextStyle(this, ui::TextStyle::callout, role_); });
}

// QLabel::setText is not virtual, so a call through a QLabel pointer would bypass this one.
void SettingsNote::setText(const QString& text) { ui::setPlainText(this, text); }

void SettingsNote::setActive(bool isActive) { setRole(isActive ? ui::ColorRole::secondary : ui::ColorRole::tertiary); }

void SettingsNote::setRole(ui::ColorRole role) {
  if (role == role_) return;
  role_ = role;
  ui::applyTextStyle(this, ui::TextStyle::callout, role_);
}

}  // namespace quellmar::settings
