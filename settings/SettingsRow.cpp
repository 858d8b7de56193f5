/*
 * Pads a caller's row layout, which makes it at least 7 + 24 + 7 = 38 high.
 */
#include "settings/SettingsRow.h"

#include <QBoxLayout>

namespace quellmar::settings {

void settingsRow(QBoxLayout* row) {
  row->setContentsMargins(rowPadding);
  row->addStrut(rowContentHeight);
}

}  // namespace quellmar::settings
