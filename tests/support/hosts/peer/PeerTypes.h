#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

namespace quellmar::testing::peer {

// (so): an object of some application on the bus.
struct ObjectReference {
  QString service;
  QDBusObjectPath path;
};

// (iiii): a rectangle.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& object);
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& object);
QDBusArgument& operator<<(QDBusArgument& argument, const Box& box);
const QDBusArgument& operator>>(const QDBusArgument& argument, Box& box);

// Marshals the peer's answers; call once before the first call is served.
void registerPeerTypes();

}  // namespace quellmar::testing::peer

Q_DECLARE_METATYPE(quellmar::testing::peer::ObjectReference)
Q_DECLARE_METATYPE(quellmar::testing::peer::Box)
