/*
 * Cuts text at its first slash into a bus name and an object path.
 */
#include "PeerShape.h"

namespace quellmar::testing::peer {

std::optional<ObjectReference> parseObjectReference(const std::string& text) {
  const auto slash = text.find('/');
  // At 0 the bus name would be empty.
  if (slash == 0 || slash == std::string::npos) return std::nullopt;
  return ObjectReference{QString::fromStdString(text.substr(0, slash)),
                         QDBusObjectPath(QString::fromStdString(text.substr(slash)))};
}

}  // namespace quellmar::testing::peer
