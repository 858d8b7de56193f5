/*
 * Splits a name at each "/" and tests the components from left to right; the file-name check only
 * adds that no "/" may occur.
 */
#include "platform/hub/SafeRelativePath.h"

namespace quellmar::platform {

bool isSafeRelativePath(std::string_view path) {
  if (path.empty()) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  std::size_t start = 0;
  while (true) {
    const auto end = path.find('/', start);
    const auto component = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A leading, trailing or doubled "/" shows up as an empty component: "a//b" gives "a", then
    // "", and is refused.
    if (component.empty() || component == "." || component == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool isSafeFileName(std::string_view name) {
  return name.find('/') == std::string_view::npos && isSafeRelativePath(name);
}

}  // namespace quellmar::platform
