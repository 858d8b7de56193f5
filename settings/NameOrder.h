#pragma once

#include <QCollator>

namespace quellmar::settings {

// The order in which the desktop lists names: by the user's language,
// case-insensitive, runs of digits by their value ("Notes 2" before
// "Notes 10"). The C locale, which compares code units, counts as English.
QCollator nameOrder();

}  // namespace quellmar::settings
