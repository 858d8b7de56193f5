#pragma once

#include "platform/accessibility/AccessibleElement.h"
#include "platform/accessibility/linux/AtspiConstants.h"

#include <QVariant>

#include <limits>
#include <optional>
#include <vector>

namespace quellmar::platform {

// The objects of an AT-SPI reply of type a(so) (bus name, object path),
// null objects left out; none when the value has another type or more than
// `limit` objects (the rest are then not read).
std::optional<std::vector<AccessibleElement>> atspiObjectsOf(
    const QVariant& value, std::size_t limit = std::numeric_limits<std::size_t>::max());

// The object of a reply of type (so); none when it has another type or
// names no application (which would be this process's own).
std::optional<AccessibleElement> atspiObjectOf(const QVariant& value);

// The state set of a GetState reply (type au); none for another type.
std::optional<atspi::States> statesOf(const QVariant& value);

}  // namespace quellmar::platform
