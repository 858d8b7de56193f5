/*
 * Stacks an optional title over a note in one padded column; without a title no label is made,
 * title_ stays null and the note stands alone with no gap above it.
 */
#include "settings/SettingsText.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/SafeText.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"

namespace quellmar::settings {

SettingsText::SettingsText(const std::optional<QString>& title, const QString& text, QWidget* parent)
    : QWidget(parent), text_(new SettingsNote(text, true, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(rowPadding);
  column->setSpacing(3);
  if (title) {
    title_ = new QLabel(this);
    ui::setPlainText(title_, *title);
    column->addWidget(title_);
  }
  column->addWidget(text_);
}

}  // namespace quellmar::settings
