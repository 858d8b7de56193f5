#pragma once

#include <QString>

class QLabel;

namespace quellmar::ui {

// Text the user typed or the desktop supplied (field texts, words,
// application names) is shown as typed, never read as markup: rich text in
// a label would load the files of its <img> tags and follow its links.
// Highlights go through QTextCharFormat, never through HTML.

// Shows `text` literally in `label`.
void setPlainText(QLabel* label, const QString& text);

// `text` as a menu item or button text that shows every "&" (Qt reads a
// single one as the mark of a keyboard accelerator).
QString literalMenuText(QString text);

}  // namespace quellmar::ui
