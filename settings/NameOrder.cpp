/*
 * Builds a new collator from the default QLocale at each call, so one made earlier keeps its old
 * locale.
 */
#include "settings/NameOrder.h"

#include <QLocale>

namespace quellmar::settings {

QCollator nameOrder() {
  const QLocale locale;
  QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

}  // namespace quellmar::settings
