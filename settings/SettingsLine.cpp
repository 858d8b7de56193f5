/*
 * Builds a line of title, controls and note, and keeps the controls' accessible texts in step with
 * it. addControl, setTitle and setNote each end in nameControls, which goes through all registered
 * controls again, so they can be called in any order. named_ holds bare pointers and nothing takes
 * them out, so a control must live as long as its line is in use.
 */
#include "settings/SettingsLine.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/ElidedLabel.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"

namespace quellmar::settings {

namespace {

// A control that shows its own words: a button with a text.
bool namesItself(const QWidget* control) {
  // A button with only an icon has no words of its own and so takes the line's title.
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  return button && !button->text().isEmpty();
}

}  // namespace

SettingsLine::SettingsLine(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new ui::ElidedLabel(title, Qt::ElideRight, this)), controls_(new QHBoxLayout),
      note_(new SettingsNote(QString(), true, this)) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(3);
  auto* main = new QHBoxLayout;
  main->setSpacing(16);
  main->addStrut(rowContentHeight);
  main->addWidget(title_, 1, Qt::AlignVCenter);
  controls_->setSpacing(8);
  controls_->setContentsMargins(0, 0, 0, 0);
  main->addLayout(controls_);
  column->addLayout(main);
  column->addWidget(note_);
  column->setContentsMargins(rowPadding);
  note_->hide();
}

void SettingsLine::addControl(QWidget* control, QWidget* named) {
  control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  controls_->addWidget(control, 0, Qt::AlignVCenter);
  named_.emplace_back(named ? named : control, named != nullptr);
  nameControls();
}

void SettingsLine::setTitle(const QString& title) {
  title_->setText(title);
  nameControls();
}

QString SettingsLine::title() const { return title_->text(); }

void SettingsLine::setNote(const std::optional<QString>& note) {
  note_->setText(note.value_or(QString()));
  note_->setVisible(note.has_value());
  nameControls();
}

void SettingsLine::setNoteActive(bool isActive) { note_->setActive(isActive); }

void SettingsLine::nameControls() {
  // isVisibleTo does not depend on the window being shown. isVisible would be false until then and
  // leave the descriptions empty.
  const QString description = note_->isVisibleTo(this) ? note_->text() : QString();
  for (const auto& [control, always] : named_) {
    // A button that reads "Choose" keeps that as its name, while a switch without text is
    // announced by the title.
    if (always || !namesItself(control)) control->setAccessibleName(title_->text());
    control->setAccessibleDescription(description);
    // A pop-up's accessible name is its choice: the title labels it by relation.
    if (qobject_cast<QComboBox*>(control)) title_->setBuddy(control);
  }
}

}  // namespace quellmar::settings
