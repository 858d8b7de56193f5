#pragma once

#include <string_view>
#include <vector>

namespace quellmar::platform {

// The value of the process environment variable `name`; empty when unset.
std::string_view environmentVariable(const char* name);

// The items of a colon-separated list such as $XDG_DATA_DIRS, empty items
// dropped; views into `list`.
std::vector<std::string_view> colonSeparatedItems(std::string_view list);

}  // namespace quellmar::platform
