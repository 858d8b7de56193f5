#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace quellmar::ui {

// A message box over `parent`'s window and titled like it: `text` is what
// it asks or tells, `informativeText` the explanation, both plain text, wide
// enough to read at a glance. It is deleted when it closes; add the buttons, connect
// finished() and show it with open(), never exec() (no nested event loop).
QMessageBox* makeMessageBox(QWidget* parent, const QString& text, const QString& informativeText);

}  // namespace quellmar::ui
