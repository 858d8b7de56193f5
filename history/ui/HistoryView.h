#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "history/CorrectionHistory.h"
#include "history/HistoryFilters.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quellmar::ui {
class LinkButton;
}

namespace quellmar::history_ui {

class EmptyHistoryView;
class HistoryFilterBar;
class HistoryList;

// The content of the "Correction History" window: the filter bar, the list
// (or why it is empty), and a footer with the retention, a link to its
// setting and "Clear". It follows the history as it changes; its filters
// last as long as it does.
class HistoryView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize preferredSize{900, 580};

  HistoryView(CorrectionHistory& history, std::function<void()> onOpenSettings,
              std::function<std::string()> describeModel, QWidget* parent = nullptr);

  const HistoryFilters& filters() const { return filters_; }
  void setFilters(HistoryFilters filters);
  // Back to every entry: all three labels show their placeholders.
  void showEverything();
  // Clear's question: the entries go only once it is answered with Clear.
  void askToClear();

  HistoryFilterBar* filterBar() const { return bar_; }
  HistoryList* list() const { return list_; }
  EmptyHistoryView* emptyState() const { return empty_; }
  QWidget* nothingMatches() const { return nothingMatches_; }
  QWidget* shownArea() const;
  QLabel* summary() const { return summary_; }
  ui::LinkButton* changeButton() const { return change_; }
  QPushButton* clearButton() const { return clear_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeNothingMatches();
  QWidget* makeFooter();
  void refresh();
  void refreshTabOrder();

  CorrectionHistory& history_;
  std::function<void()> onOpenSettings_;
  HistoryFilters filters_;
  HistoryFilterBar* bar_;
  QWidget* barDivider_;
  QStackedWidget* main_;
  HistoryList* list_;
  QWidget* nothingMatches_;
  ui::LinkButton* showEverything_;
  EmptyHistoryView* empty_;
  QLabel* summary_;
  ui::LinkButton* change_;
  QPushButton* clear_;
};

}  // namespace quellmar::history_ui
