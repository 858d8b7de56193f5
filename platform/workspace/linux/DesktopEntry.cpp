#include "platform/workspace/linux/DesktopEntry.h"

#include <string>

#include "platform/text/Utf.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"

namespace quellmar::platform {

namespace {

constexpr std::string_view genericApplicationIcon = "application-x-executable";

AppIcon iconNamed(const std::string& icon) {
  if (icon.empty()) return AppIcon::themed(std::string(genericApplicationIcon));
  if (icon.starts_with('/')) return {AppIcon::Source::filePath, icon};
  return AppIcon::themed(icon);
}

}  // namespace

std::optional<InstalledApplication> parseDesktopEntry(std::string_view contents) {
  const auto keys = desktopEntryKeys(contents);
  const auto name = keys.find("Name");
  const auto icon = keys.find("Icon");
  const auto hidden = keys.find("Hidden");
  if ((hidden != keys.end() && hidden->second == "true") || name == keys.end()) return std::nullopt;
  return InstalledApplication{text::fromUtf8(name->second), iconNamed(icon == keys.end() ? "" : icon->second)};
}

}  // namespace quellmar::platform
