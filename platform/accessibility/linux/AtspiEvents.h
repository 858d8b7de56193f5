#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <chrono>
#include <functional>

#include "platform/observation/Subscription.h"

namespace quellmar::platform {

// One kind of event of the applications on the accessibility bus: its name
// as the registry knows it ("object:state-changed:active") and the D-Bus
// signal that carries it.
struct AtspiEventKind {
  QString registryName;
  QString interface;
  QString member;
};

// Hears `kind` from every application on `bus`, on the calling (main)
// thread; the message's sender and path name the object. The kind is
// registered with the registry first, since toolkits send only the events
// someone registered; the registry forgets it when this connection goes.
Subscription listenToAtspiEvents(QDBusConnection bus, const AtspiEventKind& kind,
                                 std::function<void(const QDBusMessage&)> onEvent);

}  // namespace quellmar::platform
