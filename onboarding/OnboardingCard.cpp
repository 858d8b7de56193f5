/*
 * Stacks rows in a layout without margins or gaps and paints the card behind them. Dividers are
 * spacer items that hold one pixel of height; paintEvent reads where the layout put them and draws
 * the rules there.
 */
#include "onboarding/OnboardingCard.h"

#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "onboarding/OnboardingLook.h"
#include "platform/ui/RoundedShape.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal cornerRadius = 12;

}  // namespace

OnboardingCard::OnboardingCard(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void OnboardingCard::addRow(QWidget* row) { rows_->addWidget(row); }

void OnboardingCard::addDivider() {
  auto* divider = new QSpacerItem(0, 1, QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The layout owns the spacer; dividers_ only points to it.
  rows_->addItem(divider);
  dividers_.push_back(divider);
}

void OnboardingCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ui::paintRoundedShape(painter, rect(), cornerRadius, ink(palette(), 0.045), ink(palette(), 0.09));
  for (const QSpacerItem* divider : dividers_) {
    const QRect line = divider->geometry();
    // Takes just the y from the spacer: the rule spans the card's full width.
    painter.fillRect(QRect(0, line.y(), width(), 1), ink(palette(), 0.08));
  }
}

}  // namespace quellmar::onboarding
