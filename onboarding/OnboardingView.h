#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app/SetupAtLaunch.h"
#include "onboarding/OnboardingPage.h"
#include "onboarding/OnboardingSources.h"

class QScrollArea;

namespace quellmar::onboarding {

class OnboardingFooter;

// The setup window: the page's title and subtitle over its content, which
// scrolls when the screen is too small, and the footer every page shares.
// It keeps the user on a page while the page's rule blocks and records the
// end of the setup. The page is made afresh at every change of page.
class OnboardingView final : public QWidget {
 public:
  static constexpr QSize preferredSize{560, 560};
  static constexpr std::string_view completedKey = onboardingCompletedKey;

  // `onDone` runs when the last page is finished, `onClose` when the user
  // closes the window.
  OnboardingView(OnboardingSources& sources, std::function<void()> onDone, std::function<void()> onClose);
  ~OnboardingView() override;

  OnboardingPage page() const { return page_; }
  // The message of the page's rule while it keeps the user on the page.
  std::optional<QString> blockingMessage() const;
  void advance();
  void goBack(OnboardingPage to);

  // The page's own content (none on the welcome page).
  QWidget* pageContent() const { return content_; }
  OnboardingFooter* footer() const { return footer_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showPage();
  QWidget* makeContent();
  void updateFooter();
  void chainFocus();

  OnboardingSources& sources_;
  std::function<void()> onDone_;
  std::function<void()> onClose_;
  OnboardingPage page_ = OnboardingPage::welcome;
  QScrollArea* scroll_;
  QWidget* content_ = nullptr;
  OnboardingFooter* footer_;
};

}  // namespace quellmar::onboarding
