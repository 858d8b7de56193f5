#include "platform/accessibility/linux/AtspiAccessibility.h"

#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/concurrency/MainThread.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <unistd.h>

namespace quellmar::platform {

std::expected<std::unique_ptr<AtspiAccessibility>, std::string> AtspiAccessibility::create(Workspace& workspace) {
  if (!QCoreApplication::instance()) return std::unexpected("The accessibility layer needs the Qt application first.");
  auto session = QDBusConnection::sessionBus();
  if (!session.isConnected())
    return std::unexpected("No D-Bus session bus, so no accessibility bus: " + session.lastError().message().toStdString());
  return std::unique_ptr<AtspiAccessibility>(new AtspiAccessibility(workspace));
}

AtspiAccessibility::AtspiAccessibility(Workspace& workspace) : workspace_(workspace) {}

AtspiAccessibility::~AtspiAccessibility() = default;

std::unique_ptr<AccessibilitySession> AtspiAccessibility::session(std::chrono::milliseconds timeout) {
  assertMainThread();
  auto windowOrigin = [&workspace = workspace_]() -> std::optional<Point> {
    const auto front = workspace.frontmostApplication();
    if (!front) return std::nullopt;
    return workspace.rootPosition(front->window);
  };
  return std::make_unique<AtspiSession>(link_, timeout, getpid(), std::move(windowOrigin));
}

asio::awaitable<bool> AtspiAccessibility::isProcessTrusted() {
  assertMainThread();
  co_return co_await AccessibilityBusStatus::isEnabled(trustTimeout);
}

asio::awaitable<bool> AtspiAccessibility::requestTrust() {
  assertMainThread();
  co_return co_await AccessibilityBusStatus::enable(trustTimeout);
}

Subscription AtspiAccessibility::observeTrust(std::function<void()> onChange) {
  assertMainThread();
  return AccessibilityBusStatus::observe(std::move(onChange));
}

}  // namespace quellmar::platform
