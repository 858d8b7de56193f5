/*
 * Gives Qt D-Bus the marshalling of the peer's structures, so that they can travel in messages. A
 * reader takes the fields in the order its writer put them, since D-Bus structures carry no field
 * names.
 */
#include "PeerTypes.h"

#include <QDBusMetaType>

namespace quellmar::testing::peer {

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& object) {
  argument.beginStructure();
  argument << object.service << object.path;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& object) {
  argument.beginStructure();
  argument >> object.service >> object.path;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Box& box) {
  argument.beginStructure();
  argument << box.x << box.y << box.width << box.height;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Box& box) {
  argument.beginStructure();
  argument >> box.x >> box.y >> box.width >> box.height;
  argument.endStructure();
  return argument;
}

void registerPeerTypes() {
  qDBusRegisterMetaType<ObjectReference>();
  // A list is a type of its own to Qt, so registering the element does not cover it.
  qDBusRegisterMetaType<QList<ObjectReference>>();
  qDBusRegisterMetaType<Box>();
  qDBusRegisterMetaType<QList<uint>>();
  qDBusRegisterMetaType<QMap<QString, QString>>();
}

}  // namespace quellmar::testing::peer
