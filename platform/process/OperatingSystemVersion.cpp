/*
 * Takes a distribution's display name out of os-release text and joins it with session details
 * into one version string. It works on the strings passed in and reads no file or environment
 * itself.
 */
#include "platform/process/OperatingSystemVersion.h"

namespace quellmar::platform {

namespace {

constexpr std::string_view prettyNameKey = "PRETTY_NAME=";

// A shell-style value: one quoted string (backslash escapes in double quotes) or a bare word.
std::string unquoted(std::string_view value) {
  if (value.empty() || (value.front() != '"' && value.front() != '\'')) return std::string(value);
  const char quote = value.front();
  std::string out;
  for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
    // The character after a backslash is taken as it is, so "a\"b" gives a"b; within single quotes
    // a backslash is kept.
    if (quote == '"' && value[i] == '\\' && i + 1 < value.size()) ++i;
    out.push_back(value[i]);
  }
  return out;
}

}  // namespace

std::string osReleasePrettyName(std::string_view osRelease) {
  while (!osRelease.empty()) {
    const std::size_t end = osRelease.find('\n');
    const std::string_view line = osRelease.substr(0, end);
    if (line.starts_with(prettyNameKey)) {
      std::string name = unquoted(line.substr(prettyNameKey.size()));
      // An empty value does not count: the search goes on and may end at "Linux".
      if (!name.empty()) return name;
    }
    // On the last line `end` is npos, and npos + 1 is 0: nothing would be removed and the loop
    // would never finish.
    if (end == std::string_view::npos) break;
    osRelease.remove_prefix(end + 1);
  }
  return "Linux";
}

std::string operatingSystemVersionString(std::string_view prettyName, std::string_view sessionType,
                                         std::string_view desktop) {
  std::string version(prettyName);
  if (!sessionType.empty()) version.append(", ").append(sessionType).append(" session");
  if (!desktop.empty()) version.append(", ").append(desktop);
  return version;
}

}  // namespace quellmar::platform
