#pragma once

#include <string>
#include <string_view>

namespace quellmar {

// Whether a short version string names a beta ("2.0 Beta 3"), in any
// letter case.
bool isBetaVersion(std::string_view shortVersion);

// The bundle's "CFBundleShortVersionString"; empty when missing or not a string.
std::string bundleShortVersion();

}  // namespace quellmar
