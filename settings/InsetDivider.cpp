/*
 * Wraps a ui::Divider in a row whose side margins inset it; the width expands while the height
 * stays fixed.
 */
#include "settings/InsetDivider.h"

#include <QHBoxLayout>

#include "platform/ui/Divider.h"

namespace quellmar::settings {

InsetDivider::InsetDivider(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->addWidget(new ui::Divider(this));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace quellmar::settings
