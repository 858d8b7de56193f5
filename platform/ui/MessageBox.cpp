#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace quellmar::ui {

namespace {

// About sixty characters a line; Qt's own width wraps a sentence every few words.
constexpr int lineCharacters = 60;

}  // namespace

QMessageBox* makeMessageBox(QWidget* parent, const QString& text, const QString& informativeText) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Titled after the window it belongs to.
  if (parent) box->setWindowTitle(parent->window()->windowTitle());
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setInformativeText(informativeText);
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(box->fontMetrics().averageCharWidth() * lineCharacters, 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

}  // namespace quellmar::ui
