#pragma once

#include <QWidget>

namespace quellmar {
class CorrectionHistory;
class Preferences;
}  // namespace quellmar

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace quellmar::onboarding {

// How long corrections are kept, and the two newest of them with their
// text before and after.
class HistoryPage final : public QWidget {
 public:
  HistoryPage(Preferences& preferences, const CorrectionHistory& history, QWidget* parent = nullptr);

  QComboBox* retentionPicker() const { return picker_; }
  QLabel* retentionNote() const { return note_; }
  // The recent section's content: the boxes and the line under them, or
  // the empty history's text.
  QWidget* recentSection() const { return recent_; }

 private:
  QWidget* makeRetentionSection();
  void showRecent();

  Preferences& preferences_;
  const CorrectionHistory& history_;
  QComboBox* picker_ = nullptr;
  QLabel* note_ = nullptr;
  QWidget* recent_ = nullptr;
  QVBoxLayout* recentRows_ = nullptr;
};

}  // namespace quellmar::onboarding
