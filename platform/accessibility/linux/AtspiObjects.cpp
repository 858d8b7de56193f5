/*
 * Reads the arguments of AT-SPI replies into the adapter's own types: object references become
 * elements, and the words of a state set become one 64-bit mask. Each reader compares the D-Bus
 * signature first and takes nothing from a value of another type, so callers get either a complete
 * result or none.
 */
#include "platform/accessibility/linux/AtspiObjects.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace quellmar::platform {

namespace {

constexpr const char* nullPath = "/org/a11y/atspi/null";

}  // namespace

std::optional<std::vector<AccessibleElement>> atspiObjectsOf(const QVariant& value, std::size_t limit) {
  const auto argument = qvariant_cast<QDBusArgument>(value);
  if (argument.currentSignature() != QLatin1String("a(so)")) return std::nullopt;
  std::vector<AccessibleElement> objects;
  argument.beginArray();
  for (std::size_t read = 0; !argument.atEnd(); ++read) {
    // Null objects count towards the limit too, since entries are counted as read: with a limit of
    // 2, two entries pass and a third gives none.
    if (read == limit) return std::nullopt;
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
  if (application.isEmpty()) return std::nullopt;
  return AccessibleElement{application.toStdString(), path.path().toStdString(), std::nullopt};
}

std::optional<atspi::States> statesOf(const QVariant& value) {
  const auto argument = qvariant_cast<QDBusArgument>(value);
  if (argument.currentSignature() != QLatin1String("au")) return std::nullopt;
  QList<uint> words;
  argument >> words;
  atspi::States states;
  // The first word holds states 0 to 31, the second 32 to 63: State::readOnly, 43, is bit 11 of
  // the second word. Further words are ignored, and a missing one leaves its states unset.
  for (qsizetype index = 0; index < words.size() && index < 2; ++index)
    states.bits |= std::uint64_t{words[index]} << (32 * index);
  return states;
}

}  // namespace quellmar::platform
