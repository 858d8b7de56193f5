#pragma once

#include <QLabel>

namespace quellmar::onboarding {

// A warning in orange, after a warning triangle, wrapping to its width.
// The text is plain.
class WarningNote final : public QLabel {
  Q_OBJECT

 public:
  explicit WarningNote(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quellmar::onboarding
