/*
 * Ties one kind of accessibility event to a callback for as long as the returned Subscription
 * keeps its closure. The signal is connected first and registered second, so an event sent in
 * answer to the registration already has a receiver. Ending it runs in the same order: the local
 * slot is cut off, then the registry is told.
 */
#include "platform/accessibility/linux/AtspiEvents.h"

#include <memory>

#include "platform/accessibility/linux/AtspiEventRelay.h"

namespace quellmar::platform {

Subscription listenToAtspiEvents(QDBusConnection bus, const AtspiEventKind& kind,
                                 std::function<void(const QDBusMessage&)> onEvent) {
  auto relay = std::make_shared<AtspiEventRelay>(std::move(onEvent));
  bus.connect(QString(), QString(), kind.interface, kind.member, relay.get(), SLOT(relay(QDBusMessage)));
  auto registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                     QStringLiteral("/org/a11y/atspi/registry"),
                                                     QStringLiteral("org.a11y.atspi.Registry"),
                                                     QStringLiteral("RegisterEvent"));
  registration << kind.registryName << QStringList() << QString();
  // The registry tells the toolkits. Sent without awaiting an answer: a call
  // still pending when the link drops its connection would outlive it.
  bus.send(registration);
  // The closure shares ownership of the relay, and once this function has returned it holds the
  // reference that keeps the slot's object alive. It is mutable because disconnect changes the
  // captured bus.
  return Subscription([bus, kind, relay]() mutable {
    bus.disconnect(QString(), QString(), kind.interface, kind.member, relay.get(), SLOT(relay(QDBusMessage)));
    auto deregistration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                         QStringLiteral("/org/a11y/atspi/registry"),
                                                         QStringLiteral("org.a11y.atspi.Registry"),
                                                         QStringLiteral("DeregisterEvent"));
    deregistration << kind.registryName;
    if (bus.isConnected()) bus.send(deregistration);
  });
}

}  // namespace quellmar::platform
