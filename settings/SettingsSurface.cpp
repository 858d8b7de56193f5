/*
 * Stacks whatever sections it is given in one column, in the order of the calls, at a width that
 * stays fixed.
 */
#include "settings/SettingsSurface.h"

#include <QVBoxLayout>

namespace quellmar::settings {

SettingsSurface::SettingsSurface(QWidget* parent) : QWidget(parent), sections_(new QVBoxLayout(this)) {
  sections_->setContentsMargins(24, 24, 24, 24);
  sections_->setSpacing(22);
  setFixedWidth(pageWidth);
}

void SettingsSurface::addSection(QWidget* section) { sections_->addWidget(section); }

}  // namespace quellmar::settings
