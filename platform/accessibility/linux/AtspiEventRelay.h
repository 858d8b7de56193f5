#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace quellmar::platform {

// The receiver QtDBus hands signals to: passes each message on.
class AtspiEventRelay final : public QObject {
  Q_OBJECT

 public:
  explicit AtspiEventRelay(std::function<void(const QDBusMessage&)> onMessage) : onMessage_(std::move(onMessage)) {}

 public Q_SLOTS:
  void relay(const QDBusMessage& message);

 private:
  std::function<void(const QDBusMessage&)> onMessage_;
};

}  // namespace quellmar::platform
