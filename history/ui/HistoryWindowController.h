#pragma once

#include <functional>
#include <memory>
#include <string>

#include "history/CorrectionHistory.h"

class QWidget;

namespace quellmar::history_ui {

class HistoryView;

// Owns the "Correction History" window for the whole run: made on the first
// show, hidden (never destroyed) when closed, so its position and filters
// last until quit.
class HistoryWindowController {
 public:
  // `onOpenSettings` opens the settings on their Corrections tab;
  // `describeModel` names the model in use now. Both are made by the
  // application delegate and hold the application model weakly: when it is
  // gone the first does nothing and the second returns "unknown".
  HistoryWindowController(CorrectionHistory& history, std::function<void()> onOpenSettings,
                          std::function<std::string()> describeModel);
  ~HistoryWindowController();
  HistoryWindowController(const HistoryWindowController&) = delete;
  HistoryWindowController& operator=(const HistoryWindowController&) = delete;

  // Prunes the history; makes the window and centres it on the first call;
  // then brings it to the front, active.
  void show();

  // The window, once made.
  QWidget* window() const { return window_.get(); }
  HistoryView* view() const { return view_; }

 private:
  void makeWindow();

  CorrectionHistory& history_;
  std::function<void()> onOpenSettings_;
  std::function<std::string()> describeModel_;
  std::unique_ptr<QWidget> window_;
  HistoryView* view_ = nullptr;
};

}  // namespace quellmar::history_ui
