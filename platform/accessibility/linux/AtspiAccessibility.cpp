/*
 * Ties the AT-SPI parts together: it checks the prerequisites, hands out sessions and maps trust
 * to the accessibility bus's switch. Sessions work with the one bus link held here, which cannot
 * be copied, so this object has to outlive them. Calls belong on the main thread.
 */
#include "platform/accessibility/linux/AtspiAccessibility.h"

#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/concurrency/MainThread.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <unistd.h>

namespace quellmar::platform {

std::expected<std::unique_ptr<AtspiAccessibility>, std::string> AtspiAccessibility::create(Workspace& workspace) {
  return create(x11WindowSpace(workspace));
}

std::expected<std::unique_ptr<AtspiAccessibility>, std::string> AtspiAccessibility::create(
    WindowSpaceSource windowSpace) {
  if (!QCoreApplication::instance()) return std::unexpected("The accessibility layer needs the Qt application first.");
  auto session = QDBusConnection::sessionBus();
  // Only the session bus is checked here; the accessibility bus is looked up when a connection is
  // first needed.
  if (!session.isConnected())
    return std::unexpected("No D-Bus session bus, so no accessibility bus: " + session.lastError().message().toStdString());
  // `make_unique` cannot reach the private constructor.
  return std::unique_ptr<AtspiAccessibility>(new AtspiAccessibility(std::move(windowSpace)));
}

AtspiAccessibility::AtspiAccessibility(WindowSpaceSource windowSpace) : windowSpace_(std::move(windowSpace)) {}

AtspiAccessibility::~AtspiAccessibility() = default;

std::unique_ptr<AccessibilitySession> AtspiAccessibility::session(std::chrono::milliseconds timeout,
                                                                   std::shared_ptr<CallBudget> budget) {
  assertMainThread();
  return std::make_unique<AtspiSession>(link_, events_, timeout, std::move(budget), getpid(), windowSpace_);
}

asio::awaitable<bool> AtspiAccessibility::isProcessTrusted() {
  assertMainThread();
  const bool enabled = co_await AccessibilityBusStatus::isEnabled(trustTimeout);
  // Listening starts only once the switch is on, and its outcome does not alter the answer.
  if (enabled) co_await events_.listen(trustTimeout);
  co_return enabled;
}

asio::awaitable<bool> AtspiAccessibility::requestTrust() {
  assertMainThread();
  // True means the bus accepted the switch; focus events are listened for from the next
  // `isProcessTrusted`.
  co_return co_await AccessibilityBusStatus::enable(trustTimeout);
}

Subscription AtspiAccessibility::observeTrust(std::function<void()> onChange) {
  assertMainThread();
  return AccessibilityBusStatus::observe(std::move(onChange));
}

}  // namespace quellmar::platform
