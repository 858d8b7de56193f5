#pragma once

#include <string_view>

namespace quellmar::platform {

// The value of the process environment variable `name`; empty when unset.
std::string_view environmentVariable(const char* name);

}  // namespace quellmar::platform
