#pragma once

#include <QWidget>

#include <optional>

#include "onboarding/OnboardingPage.h"

class QLabel;
class QVBoxLayout;

namespace quellmar::onboarding {

class OnboardingDots;
class PlainButton;
class ProminentButton;

// What every page of the setup window ends with: the main button, the line
// for the page's blocking message (and "Set up later"), and the step dots
// with "Back". The footer paints the main button's glow.
class OnboardingFooter final : public QWidget {
 public:
  explicit OnboardingFooter(QWidget* parent = nullptr);

  // Shows `page`'s button title and step; `message` blocks the main
  // button; "Back" while the page has a previous one.
  void show(OnboardingPage page, const std::optional<QString>& message, bool offersSetUpLater);
  // In a window the screen keeps shorter than its own height the footer
  // gives the page what room it can: the message line only while it holds
  // something, less space around.
  void setCompact(bool compact);
  bool isCompact() const { return compact_; }

  ProminentButton* mainButton() const { return main_; }
  QLabel* message() const { return message_; }
  PlainButton* setUpLater() const { return later_; }
  PlainButton* back() const { return back_; }
  OnboardingDots* dots() const { return dots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void layOut();

  QVBoxLayout* column_ = nullptr;
  QWidget* messageArea_ = nullptr;
  bool compact_ = false;
  ProminentButton* main_;
  QLabel* message_;
  PlainButton* later_;
  OnboardingDots* dots_;
  PlainButton* back_;
};

}  // namespace quellmar::onboarding
