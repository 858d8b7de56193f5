/*
 * Collects the application and system versions for a problem report and formats them as text.
 * current() reads the live values and hands them to from(), which depends on its arguments alone.
 */
#include "history/ReportEnvironment.h"

#include "platform/bundle/InfoDictionary.h"
#include "platform/process/OperatingSystemVersion.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

std::string stringOrUnknown(const nlohmann::json& info, const char* key) {
  if (!info.is_object()) return "?";
  const auto found = info.find(key);
  // The type check must come before get(), which throws for a value that is not a string.
  if (found == info.end() || !found->is_string()) return "?";
  return found->get<std::string>();
}

}  // namespace

ReportEnvironment ReportEnvironment::current() {
  return from(platform::mainBundleInfo(), platform::operatingSystemVersionString());
}

ReportEnvironment ReportEnvironment::from(const nlohmann::json& info, std::string systemVersion) {
  const std::string version = stringOrUnknown(info, "CFBundleShortVersionString");
  const std::string build = stringOrUnknown(info, "CFBundleVersion");
  // Version "1.4" and build "212" give "1.4 (212)"; without a build it is "1.4 (?)".
  return {.appVersion = version + " (" + build + ")", .systemVersion = std::move(systemVersion)};
}

std::u16string ReportEnvironment::detailLines() const {
  return u"Quellmar: " + text::fromUtf8(appVersion) + u"\nOS: " + text::fromUtf8(systemVersion);
}

}  // namespace quellmar
