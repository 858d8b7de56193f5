#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quellmar::onboarding {

// The drag-to-allow panel's window: a small floating panel that never
// takes the focus, with a button back to the setup window and the step
// the user has left to take.
class DragToAllowView final : public QWidget {
  Q_OBJECT

 public:
  explicit DragToAllowView(std::function<void()> onReturn);

  void setStep(const QString& step);
  QString step() const;
  // The height the panel needs at `width`.
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }

  QPushButton* backButton() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* back_;
  QLabel* step_;
};

}  // namespace quellmar::onboarding
