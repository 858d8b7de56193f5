#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "history/CorrectionHistory.h"
#include "history/HistoryFilters.h"

namespace quellmar::history_ui {

class HistoryRow;

// The scrolling list of past corrections, newest first. A row is built only
// when it comes near the visible part (until then a placeholder holds its
// place), and rows are matched to entries by id: a new entry adds one row,
// an entry gone removes its row, a filter hides rows, and no row is ever
// built twice.
class HistoryList : public QScrollArea {
  Q_OBJECT

 public:
  explicit HistoryList(std::function<std::string()> describeModel, QWidget* parent = nullptr);

  // Called after rows were built, so the window can put them in its tab order.
  std::function<void()> onRowsBuilt;

  // Lists `entries`, hiding those `filters` do not pass.
  void showEntries(const std::vector<CorrectionHistory::Entry>& entries, const HistoryFilters& filters);

  // The rows built so far, in list order, hidden ones included.
  std::vector<HistoryRow*> builtRows() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Slot {
    CorrectionHistory::Entry entry;
    QWidget* widget;  // a HistoryRow once built, a placeholder before
    bool built;
    bool passes;  // the filters show it
  };

  QWidget* makePlaceholder();
  // Builds the rows of the visible slots that lie near the visible part.
  void buildNearView();
  void followFocus(QWidget* focused);

  std::function<std::string()> describeModel_;
  QWidget* content_;
  std::vector<Slot> slots_;
};

}  // namespace quellmar::history_ui
