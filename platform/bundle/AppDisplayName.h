#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quellmar::platform {

// The name the application gives itself in its windows and panels: the
// string "CFBundleDisplayName" of `info`, else the string "CFBundleName",
// else "Quellmar". An empty string counts as a name; a value that is not a
// string, or an `info` that is not a dictionary, does not.
std::u16string displayName(const nlohmann::json& info);

// displayName() of the main bundle; any thread.
std::u16string appDisplayName();

}  // namespace quellmar::platform
