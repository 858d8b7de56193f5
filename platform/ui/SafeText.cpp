/*
 * Makes Qt show text literally: "Save & quit" becomes "Save && quit" for a menu.
 */
#include "platform/ui/SafeText.h"

#include <QLabel>

namespace quellmar::ui {

void setPlainText(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

QString literalMenuText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

}  // namespace quellmar::ui
