#include "platform/accessibility/linux/AccessibilityBusLink.h"

#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/log/Logger.h"

#include <QDBusError>

#include <atomic>

namespace quellmar::platform {
namespace {

// Connection names are the process's: a second link under a name in use
// would share, and then drop, the first link's connection.
std::atomic<int> linksMade = 0;

}  // namespace

AccessibilityBusLink::~AccessibilityBusLink() { drop(); }

void AccessibilityBusLink::drop() {
  if (name_) QDBusConnection::disconnectFromBus(*name_);
  name_.reset();
}

asio::awaitable<std::optional<QDBusConnection>> AccessibilityBusLink::connection(std::chrono::milliseconds timeout) {
  if (name_) {
    auto current = QDBusConnection(*name_);
    if (current.isConnected()) co_return current;
    drop();
  }
  const auto address = co_await AccessibilityBusStatus::address(timeout);
  if (!address) co_return std::nullopt;
  if (name_) co_return QDBusConnection(*name_);  // connected by another caller meanwhile
  const auto name = QStringLiteral("quellmar-accessibility-%1").arg(++linksMade);
  auto made = QDBusConnection::connectToBus(QString::fromStdString(*address), name);
  if (!made.isConnected()) {
    Logger::app().error("Could not connect to the accessibility bus: {}", made.lastError().message().toStdString());
    QDBusConnection::disconnectFromBus(name);
    co_return std::nullopt;
  }
  name_ = name;
  co_return made;
}

}  // namespace quellmar::platform
