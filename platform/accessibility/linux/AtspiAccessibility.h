#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/linux/AccessibilityBusLink.h"
#include "platform/accessibility/linux/WindowSpace.h"
#include "platform/accessibility/linux/AtspiFocusEvents.h"

#include <expected>
#include <memory>
#include <string>

namespace quellmar::platform {

class Workspace;

// The accessibility layer over AT-SPI: the accessibility bus found through
// the session bus and connected anew whenever it was lost; trust from the
// bus's `IsEnabled`. Once trusted, it hears the applications' focus events
// (from the first trust check on, and again after the bus went away), which
// the sessions' searches for the focused element go by. Needs a running Qt
// event loop on the main thread.
class AtspiAccessibility final : public Accessibility {
 public:
  // Fails, described, when there is no session bus to find the
  // accessibility bus on.
  // `workspace` places the windows of an X11 session.
  static std::expected<std::unique_ptr<AtspiAccessibility>, std::string> create(Workspace& workspace);
  // `windowSpace` places the active window's coordinates on the screen.
  static std::expected<std::unique_ptr<AtspiAccessibility>, std::string> create(WindowSpaceSource windowSpace);
  ~AtspiAccessibility() override;

  using Accessibility::session;
  std::unique_ptr<AccessibilitySession> session(std::chrono::milliseconds timeout,
                                                std::shared_ptr<CallBudget> budget) override;
  asio::awaitable<bool> isProcessTrusted() override;
  asio::awaitable<bool> requestTrust() override;
  Subscription observeTrust(std::function<void()> onChange) override;

 private:
  explicit AtspiAccessibility(WindowSpaceSource windowSpace);

  WindowSpaceSource windowSpace_;
  AccessibilityBusLink link_;
  AtspiFocusEvents events_;
};

}  // namespace quellmar::platform
