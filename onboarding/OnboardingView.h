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
  // While a permission is missing, a setup left past the permissions page,
  // or finished before, turns back to it: that page mends what is missing.
  void turnToMissingPermissions();

  // The page's own content (none on the welcome page).
  QWidget* pageContent() const { return content_; }
  OnboardingFooter* footer() const { return footer_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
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
  // A press on the background, until it is let go: where the pointer and
  // the window were, and whether it has become a drag.
  struct Press {
    QPointF pointer;
    QPoint window;
    bool isDrag = false;
  };
  std::optional<Press> press_;
  QWidget* content_ = nullptr;
  OnboardingFooter* footer_;
  // What Tab goes through: the page's controls, then the footer's.
  QList<QWidget*> focusChain_;
};

}  // namespace quellmar::onboarding
