/*
 * Finds the Flatpak application id of a process by reading the .flatpak-info file at the root of
 * its file system. The parser cuts one line at a time off the front of the text and tracks whether
 * it is inside the [Application] group.
 */
#include "platform/workspace/linux/FlatpakInfo.h"

#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

// Far above a real .flatpak-info.
constexpr std::size_t maximumInfo_bytes = 64 * 1024;

// The carriage return is trimmed too, so files with CRLF line ends read the same.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::string> flatpakApplicationID(std::string_view flatpakInfo) {
  bool inApplication = false;
  while (!flatpakInfo.empty()) {
    const std::size_t end = flatpakInfo.find('\n');
    const std::string_view line = trimmed(flatpakInfo.substr(0, end));
    // The last line may lack a newline; the rest is then taken whole, which ends the loop.
    flatpakInfo.remove_prefix(end == std::string_view::npos ? flatpakInfo.size() : end + 1);
    if (line.starts_with('[')) {
      inApplication = line == "[Application]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inApplication || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "name") continue;
    const std::string_view id = trimmed(line.substr(equals + 1));
    // An empty name does not count, and the search goes on.
    if (!id.empty()) return std::string(id);
  }
  return std::nullopt;
}

std::optional<std::string> flatpakApplicationIDOf(pid_t process) {
  // /proc/<pid>/root leads to the root folder as the process itself sees it, so a sandbox's own
  // file is read.
  const auto info = readFileContents("/proc/" + std::to_string(process) + "/root/.flatpak-info", maximumInfo_bytes);
  return info ? flatpakApplicationID(*info) : std::nullopt;
}

}  // namespace quellmar::platform
