#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "history/CorrectionHistory.h"
#include "history/HistoryFilters.h"

class QLabel;

namespace quellmar::history_ui {

class FilterMenuButton;

// The bar above the list: the App, Changes and Language menus in the
// columns of the rows below, "Time" and "Model" as column titles, and the
// count at the end. The choices come from every entry of the history.
class HistoryFilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryFilterBar(QWidget* parent = nullptr);

  // Called with the filters after the user chose in a menu.
  std::function<void(const HistoryFilters&)> onChoose;

  // Shows `filters` and the menus' choices for `entries`, `shown` of which pass.
  void showChoices(const std::vector<CorrectionHistory::Entry>& entries, const HistoryFilters& filters, std::size_t shown);

  FilterMenuButton* appMenu() const { return app_; }
  FilterMenuButton* changesMenu() const { return changes_; }
  FilterMenuButton* languageMenu() const { return language_; }
  QLabel* count() const { return count_; }

 private:
  FilterMenuButton* app_;
  FilterMenuButton* changes_;
  FilterMenuButton* language_;
  QLabel* count_;
};

}  // namespace quellmar::history_ui
