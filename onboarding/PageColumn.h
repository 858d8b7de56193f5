#pragma once

#include <QWidget>

#include "onboarding/OnboardingPage.h"

class QLabel;
class QSpacerItem;

namespace quellmar::onboarding {

// What the setup window scrolls: the application's icon on the welcome
// page, the page's title and subtitle, and the page's content. It paints
// the icon, so the icon is no element to assistive technologies.
class PageColumn final : public QWidget {
 public:
  // Takes `content` (none on the welcome page) as its child.
  PageColumn(OnboardingPage page, QWidget* content, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  bool showsIcon() const { return icon_ != nullptr; }
  // The icon's place, its glow included; empty without the icon.
  QRect iconArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSpacerItem* icon_ = nullptr;
  QLabel* title_;
  QLabel* subtitle_;
};

}  // namespace quellmar::onboarding
