#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace quellmar::ui {

namespace {

// About sixty characters a line; Qt's own width wraps a sentence every few words.
constexpr int lineCharacters = 60;

// Lays the box out as it shows, after the caller's last change: Qt lays
// the box out afresh when its icon or texts change, which would drop a
// spacer added earlier.
class ShownLayout final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() != QEvent::Show || !box || done_) return false;
    done_ = true;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return false;
    grid->addItem(new QSpacerItem(box->fontMetrics().averageCharWidth() * lineCharacters, 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
    // Without an icon its column would stay as an empty margin.
    if (box->icon() == QMessageBox::NoIcon)
      if (auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) icon->hide();
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

QMessageBox* makeMessageBox(QWidget* parent, const QString& text, const QString& informativeText) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Titled after the window it belongs to.
  if (parent) box->setWindowTitle(parent->window()->windowTitle());
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setInformativeText(informativeText);
  box->installEventFilter(new ShownLayout(box));
  return box;
}

void askBeforeLoss(QWidget* parent, const QString& text, const QString& informativeText, const QString& action,
                   std::function<void()> onConfirm) {
  QMessageBox* ask = makeMessageBox(parent, text, informativeText);
  ask->setIcon(QMessageBox::Warning);
  QPushButton* confirm = ask->addButton(action, QMessageBox::DestructiveRole);
  QPushButton* cancel = ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  ask->setDefaultButton(cancel);
  ask->setEscapeButton(cancel);
  QObject::connect(ask, &QMessageBox::finished, ask, [ask, confirm, onConfirm = std::move(onConfirm)] {
    if (ask->clickedButton() == confirm) onConfirm();
  });
  ask->open();
}

}  // namespace quellmar::ui
