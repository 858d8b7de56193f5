#pragma once

#include "onboarding/OnboardingPage.h"
#include "onboarding/SummaryElement.h"

class QVariantAnimation;

namespace quellmar::onboarding {

// The step dots: a bar for the page shown, a dot for every other page. A
// change of page slides the bar over in 0.2 s. To assistive technologies it
// is one element, "Step N of 6".
class OnboardingDots final : public SummaryElement {
  Q_OBJECT

 public:
  static constexpr qreal barWidth = 18;
  static constexpr qreal dotWidth = 5;
  static constexpr qreal markHeight = 5;
  static constexpr qreal spacing = 6;
  static constexpr int animationMilliseconds = 200;

  explicit OnboardingDots(OnboardingPage current, QWidget* parent = nullptr);

  OnboardingPage current() const { return current_; }
  void setCurrent(OnboardingPage page);
  // The width of the mark of `page` at this moment of the animation.
  qreal markWidth(OnboardingPage page) const;
  bool isAnimating() const;
  // The slide from one page to the next; tests step through it.
  QVariantAnimation* animation() const { return animation_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // How far the bar has gone from `from_` to `current_`: 0 to 1, eased.
  qreal progress() const;

  OnboardingPage current_;
  OnboardingPage from_;
  QVariantAnimation* animation_;
};

}  // namespace quellmar::onboarding
