#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace quellmar::ui {

// A message box over `parent`'s window and titled like it: `text` is what
// it asks or tells, `informativeText` the explanation, both plain text, wide
// enough to read at a glance. It is deleted when it closes; add the buttons, connect
// finished() and show it with open(), never exec() (no nested event loop).
QMessageBox* makeMessageBox(QWidget* parent, const QString& text, const QString& informativeText);

// Asks before something that cannot be undone: a warning box made as above
// with `action` and Cancel, Cancel the default and Escape's; `onConfirm`
// runs only when `action` is chosen.
void askBeforeLoss(QWidget* parent, const QString& text, const QString& informativeText, const QString& action,
                   std::function<void()> onConfirm);

}  // namespace quellmar::ui
