#pragma once

#include <nlohmann/json.hpp>

namespace quellmar::platform {

// The main bundle's information dictionary ("CFBundleName",
// "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleVersion"),
// compiled in from the build configuration.
const nlohmann::json& mainBundleInfo();

}  // namespace quellmar::platform
