#pragma once

#include <memory>

#include "onboarding/OnboardingSources.h"

namespace quellmar::onboarding {

class OnboardingView;

// Owns the setup window for the whole run: made on the first show and kept
// when closed or finished, on the page it was left on. While the window is
// shown the permissions are polled.
// Main thread only.
class OnboardingWindowController {
 public:
  explicit OnboardingWindowController(OnboardingSources sources);
  ~OnboardingWindowController();
  OnboardingWindowController(const OnboardingWindowController&) = delete;
  OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

  // Makes the window, centred, on the first call; starts the permissions
  // poll; brings the window to the front, active, where the user left it.
  void show();

  // The window, once made.
  OnboardingView* window() const { return window_.get(); }

 private:
  void makeWindow();
  // Stops the poll: the window closed or finished.
  void cleanup();
  void finish();

  OnboardingSources sources_;
  std::unique_ptr<OnboardingView> window_;
  // The callbacks handed out hold the controller through this, weakly.
  std::shared_ptr<OnboardingWindowController*> self_ = std::make_shared<OnboardingWindowController*>(this);
};

}  // namespace quellmar::onboarding
