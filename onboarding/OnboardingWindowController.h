#pragma once

#include <memory>

class QWidget;

namespace quellmar {

// Owns the setup window: made on its first showing and kept when closed,
// on the page it was left on. Main thread only.
class OnboardingWindowController {
 public:
  OnboardingWindowController();
  ~OnboardingWindowController();
  OnboardingWindowController(const OnboardingWindowController&) = delete;
  OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

  void show();
  QWidget* window() const;

 private:
  std::unique_ptr<QWidget> window_;
};

}  // namespace quellmar
