#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quellmar {

// The versions a problem report names.
struct ReportEnvironment {
  // "<version> (<build>)", "?" for a part that is missing.
  std::string appVersion;
  // The operating system's version string, unchanged.
  std::string systemVersion;

  // From the main bundle's information and the running system, read now.
  static ReportEnvironment current();
  // From an information dictionary: the strings "CFBundleShortVersionString"
  // and "CFBundleVersion", "?" for each that is missing or not a string.
  static ReportEnvironment from(const nlohmann::json& info, std::string systemVersion);

  // The two detail lines every report ends with.
  std::u16string detailLines() const;

  friend bool operator==(const ReportEnvironment&, const ReportEnvironment&) = default;
};

}  // namespace quellmar
