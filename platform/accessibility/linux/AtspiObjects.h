#pragma once

#include "platform/accessibility/AccessibleElement.h"
#include "platform/accessibility/linux/AtspiConstants.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace quellmar::platform {

// The objects of an AT-SPI reply of type a(so) (bus name, object path),
// null objects left out; none when the value has another type.
std::optional<std::vector<AccessibleElement>> atspiObjectsOf(const QVariant& value);

// The object of a reply of type (so); none when it has another type.
std::optional<AccessibleElement> atspiObjectOf(const QVariant& value);

// The state set of a GetState reply (type au); none for another type.
std::optional<atspi::States> statesOf(const QVariant& value);

}  // namespace quellmar::platform
