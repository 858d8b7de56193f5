#pragma once

#include <QWidget>

#include "history/HistoryRetention.h"

class QLabel;
class QSpacerItem;

namespace quellmar::history_ui {

// What the list shows while the history is empty: the clock symbol, and
// whether the history is off or simply has nothing yet.
class EmptyHistoryView : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyHistoryView(QWidget* parent = nullptr);

  void showRetention(HistoryRetention retention);

  QLabel* headline() const { return headline_; }
  QLabel* sentence() const { return sentence_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The symbol is drawn here, in the place this holds in the layout.
  QSpacerItem* symbol_;
  QLabel* headline_;
  QLabel* sentence_;
};

}  // namespace quellmar::history_ui
