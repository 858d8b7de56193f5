#pragma once

#include <functional>

namespace quellmar {

// Asks the user whether Quellmar may switch on the desktop's accessibility
// bus, this desktop's stand-in for the system's Accessibility prompt.
class AccessibilityConsent {
 public:
  AccessibilityConsent() = default;
  AccessibilityConsent(const AccessibilityConsent&) = delete;
  AccessibilityConsent& operator=(const AccessibilityConsent&) = delete;
  virtual ~AccessibilityConsent() = default;

  // Shows the question, or brings it to the front when it is showing;
  // `onAllow` runs on the main thread if the user allows. Main thread.
  virtual void present(std::function<void()> onAllow) = 0;
};

}  // namespace quellmar
