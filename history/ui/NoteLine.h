#pragma once

#include <QWidget>

#include <memory>

#include "pipeline/CorrectionNote.h"

class QMenu;

namespace quellmar::ui {
class ElidedLabel;
}

namespace quellmar::history_ui {

// One note of a past correction: a symbol for made or refused, the change,
// and the refusal's sentence. The whole line offers the note's word to the
// dictionary from its context menu (right click, the Menu key or Shift+F10).
class NoteLine : public QWidget {
  Q_OBJECT

 public:
  explicit NoteLine(CorrectionNote note, QWidget* parent = nullptr);

  // The context menu as it would open now; empty when the note is no single word.
  std::unique_ptr<QMenu> makeContextMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void openContextMenu(QPoint at);

  CorrectionNote note_;
  ui::ElidedLabel* change_;
};

}  // namespace quellmar::history_ui
