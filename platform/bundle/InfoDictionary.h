#pragma once

#include <nlohmann/json.hpp>

namespace quellmar::platform {

// The main bundle's information dictionary ("CFBundleName",
// "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleVersion", the
// updater's feed and key),
// compiled in from the build configuration.
const nlohmann::json& mainBundleInfo();

}  // namespace quellmar::platform
