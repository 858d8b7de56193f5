/*
 * Paints a row of page marks in which the current page is a wide accent bar and the others are
 * dots. setCurrent records the page left and the page reached and starts an animation; its ticks
 * repaint the widget, and markWidth and paintEvent blend between from_ and current_ by progress.
 */
#include "onboarding/OnboardingDots.h"

#include <QPainter>
#include <QVariantAnimation>

#include "onboarding/OnboardingLook.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal dotOpacity = 0.18;

// rawValue counts from 0, so the page with value 0 reads as step 1.
QString stepText(OnboardingPage page) {
  return QStringLiteral("Step %1 of %2").arg(rawValue(page) + 1).arg(allOnboardingPages.size());
}

// A `t` of 0 gives `from` and 1 gives `to`; alpha is blended like the colours.
QColor mix(const QColor& from, const QColor& to, qreal t) {
  const auto blend = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
  return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                          blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

}  // namespace

// from_ starts equal to current_, so the first paint shows the finished bar without a slide.
OnboardingDots::OnboardingDots(OnboardingPage current, QWidget* parent)
    : SummaryElement(QAccessible::StaticText, parent), current_(current), from_(current), animation_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  animation_->setDuration(animationMilliseconds);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  setAccessibleName(stepText(current));
}

void OnboardingDots::setCurrent(OnboardingPage page) {
  if (page == current_) return;
  // A change while sliding starts from where the bar is heading.
  from_ = current_;
  current_ = page;
  setAccessibleName(stepText(page));
  // start() does nothing on a running animation, so it is stopped first to begin again at 0.
  animation_->stop();
  animation_->start();
}

bool OnboardingDots::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

// Counts as finished when nothing runs, so before the first slide and after the last the marks
// stand at current_.
qreal OnboardingDots::progress() const { return isAnimating() ? animation_->currentValue().toReal() : 1.0; }

// With a bar of 18 and a dot of 6, say, a quarter of the way the old mark is 15 wide and the new
// one 9. Their sum stays 24, so the row keeps the width sizeHint gives.
qreal OnboardingDots::markWidth(OnboardingPage page) const {
  const auto widthOn = [page](OnboardingPage shown) { return page == shown ? barWidth : dotWidth; };
  const qreal t = progress();
  return widthOn(from_) + (widthOn(current_) - widthOn(from_)) * t;
}

QSize OnboardingDots::sizeHint() const {
  const auto count = static_cast<qreal>(allOnboardingPages.size());
  return QSizeF(barWidth + (count - 1) * dotWidth + (count - 1) * spacing, markHeight).toSize();
}

QSize OnboardingDots::minimumSizeHint() const { return sizeHint(); }

void OnboardingDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor dot = ink(palette(), dotOpacity);
  const qreal t = progress();
  const qreal top = (height() - markHeight) / 2;
  qreal x = 0;
  for (const OnboardingPage page : allOnboardingPages) {
    const qreal width = markWidth(page);
    const auto colourOn = [&](OnboardingPage shown) { return page == shown ? accent : dot; };
    painter.setBrush(mix(colourOn(from_), colourOn(current_), t));
    painter.drawRoundedRect(QRectF(x, top, width, markHeight), markHeight / 2, markHeight / 2);
    x += width + spacing;
  }
}

}  // namespace quellmar::onboarding
