#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "desktop/TapModifier.h"

namespace quellmar {

// The double-tap picker's entries: each modifier by its key's name, in the
// order of the cases.
std::vector<std::pair<TapModifier, QString>> tapModifierChoices();

}  // namespace quellmar
