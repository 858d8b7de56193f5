#include "platform/accessibility/linux/AtspiObjects.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace quellmar::platform {

namespace {

constexpr const char* nullPath = "/org/a11y/atspi/null";

}  // namespace

std::optional<std::vector<AccessibleElement>> atspiObjectsOf(const QVariant& value) {
  const auto argument = qvariant_cast<QDBusArgument>(value);
  if (argument.currentSignature() != QLatin1String("a(so)")) return std::nullopt;
  std::vector<AccessibleElement> objects;
  argument.beginArray();
  while (!argument.atEnd()) {
    QString application;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> application >> path;
    argument.endStructure();
    if (path.path() == QLatin1String(nullPath) || application.isEmpty()) continue;
    objects.push_back({application.toStdString(), path.path().toStdString(), std::nullopt});
  }
  argument.endArray();
  return objects;
}

std::optional<AccessibleElement> atspiObjectOf(const QVariant& value) {
  const auto argument = qvariant_cast<QDBusArgument>(value);
  if (argument.currentSignature() != QLatin1String("(so)")) return std::nullopt;
  QString application;
  QDBusObjectPath path;
  argument.beginStructure();
  argument >> application >> path;
  argument.endStructure();
  return AccessibleElement{application.toStdString(), path.path().toStdString(), std::nullopt};
}

}  // namespace quellmar::platform
