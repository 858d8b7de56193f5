/*
 * Turns the text of a desktop entry file into the application it describes, or none. Both public
 * functions take their keys from desktopEntryKeys and end in applicationOf, which settles the
 * name, the icon and whether the entry counts at all. parseMenuEntry adds the menus' own
 * conditions in front, so whatever it accepts parseDesktopEntry accepts too.
 */
#include "platform/workspace/linux/DesktopEntry.h"

#include <string>

#include "platform/text/Utf.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"

namespace quellmar::platform {

namespace {

constexpr std::string_view genericApplicationIcon = "application-x-executable";

// A name as a row or a report may show it: control characters (the line
// breaks of \n among them) become spaces, and the ends are trimmed.
std::u16string shownName(const std::string& value) {
  std::u16string name = text::fromUtf8(value);
  for (char16_t& c : name)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u' ';
  // The search comes after the replacement, so a name made of control characters alone is blank
  // here and ends up empty.
  const std::size_t first = name.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return name.substr(first, name.find_last_not_of(u' ') - first + 1);
}

AppIcon iconNamed(const std::string& icon) {
  if (icon.empty()) return AppIcon::themed(std::string(genericApplicationIcon));
  // A leading slash means an image file; any other value is looked up as a name in the icon theme.
  if (icon.starts_with('/')) return {AppIcon::Source::filePath, icon};
  return AppIcon::themed(icon);
}

std::optional<InstalledApplication> applicationOf(const std::map<std::string, std::string, std::less<>>& keys) {
  const auto name = keys.find("Name");
  const auto icon = keys.find("Icon");
  const auto hidden = keys.find("Hidden");
  // Only the exact text "true" hides an entry.
  if ((hidden != keys.end() && hidden->second == "true") || name == keys.end()) return std::nullopt;
  std::u16string shown = shownName(name->second);
  if (shown.empty()) return std::nullopt;
  return InstalledApplication{std::move(shown), iconNamed(icon == keys.end() ? "" : icon->second)};
}

}  // namespace

std::optional<InstalledApplication> parseDesktopEntry(std::string_view contents) {
  return applicationOf(desktopEntryKeys(contents));
}

std::optional<InstalledApplication> parseMenuEntry(std::string_view contents) {
  const auto keys = desktopEntryKeys(contents);
  const auto noDisplay = keys.find("NoDisplay");
  const auto type = keys.find("Type");
  // A missing Type passes; only one that names something else turns the entry away.
  if ((noDisplay != keys.end() && noDisplay->second == "true") || (type != keys.end() && type->second != "Application"))
    return std::nullopt;
  return applicationOf(keys);
}

}  // namespace quellmar::platform
