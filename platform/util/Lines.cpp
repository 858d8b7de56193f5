/*
 * Cuts text into lines in one pass without copying characters.
 */
#include "platform/util/Lines.h"

namespace quellmar::platform {

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line gives npos, and npos + 1 would wrap to 0, removing nothing and looping
    // forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
  }
  return out;
}

}  // namespace quellmar::platform
