#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "history/CorrectionHistory.h"

class QMessageBox;

namespace quellmar::history_ui {

// The card of one past correction: where and when it ran, what it changed,
// excerpts of the text before and after, its notes, and "Copy" and
// "Report…". An entry never changes, so everything is worked out once.
class HistoryRow : public QFrame {
  Q_OBJECT

 public:
  HistoryRow(CorrectionHistory::Entry entry, std::function<std::string()> describeModel, QWidget* parent = nullptr);

  const CorrectionHistory::Entry& entry() const { return entry_; }

  // "Copy": the text before the correction replaces the clipboard's.
  void copyOriginal();
  // "Report…": asks first.
  void askToReport();
  // The confirmed report: opens the prefilled issue, with the body on the
  // clipboard when it is too long for the link.
  void report();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeTextLine(const QString& label, QWidget* excerpt);
  void openLink(const std::string& link, const std::function<void()>& thenOnSuccess);
  void showMessage(const QString& title, const QString& message);

  CorrectionHistory::Entry entry_;
  std::function<std::string()> describeModel_;
};

}  // namespace quellmar::history_ui
