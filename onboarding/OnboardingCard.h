#pragma once

#include <QWidget>

#include <vector>

class QSpacerItem;
class QVBoxLayout;

namespace quellmar::onboarding {

// A translucent white card with a hairline border, as wide as it is
// offered, its rows stacked at the leading edge. It adds no padding: the
// rows bring their own. The card draws its dividers itself, so they are no
// elements to assistive technologies.
class OnboardingCard final : public QWidget {
 public:
  explicit OnboardingCard(QWidget* parent = nullptr);

  // Adds `row` under the last one; the card takes ownership.
  void addRow(QWidget* row);
  // Adds a divider (a 1-pixel rule) under the last row.
  void addDivider();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* rows_;
  std::vector<QSpacerItem*> dividers_;
};

}  // namespace quellmar::onboarding
