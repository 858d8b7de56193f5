#include "platform/workspace/linux/DesktopEntry.h"

#include <string>

#include "platform/text/Utf.h"
#include "platform/util/Lines.h"

namespace quellmar::platform {

namespace {

constexpr std::string_view genericApplicationIcon = "application-x-executable";

std::string_view trimmedSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Undoes the escapes of string values: \s \n \t \r and \\.
std::string unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (value[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default: out.append({'\\', value[i]});
    }
  }
  return out;
}

AppIcon iconNamed(const std::string& icon) {
  if (icon.empty()) return AppIcon::themed(std::string(genericApplicationIcon));
  if (icon.starts_with('/')) return {AppIcon::Source::filePath, icon};
  return AppIcon::themed(icon);
}

}  // namespace

std::optional<InstalledApplication> parseDesktopEntry(std::string_view contents) {
  bool inEntryGroup = false;
  bool hidden = false;
  std::optional<std::string> name;
  std::string icon;
  for (std::string_view line : lines(contents)) {
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    const std::string_view key = trimmedSpaces(line.substr(0, equals));
    const std::string value = unescaped(trimmedSpaces(line.substr(equals + 1)));
    if (key == "Name") name = value;
    else if (key == "Icon") icon = value;
    else if (key == "Hidden") hidden = value == "true";
  }
  if (hidden || !name) return std::nullopt;
  return InstalledApplication{text::fromUtf8(*name), iconNamed(icon)};
}

}  // namespace quellmar::platform
