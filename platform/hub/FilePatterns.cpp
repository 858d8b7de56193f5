/*
 * Selects files by shell globs, where one match is enough. With flags 0, "*.json" also matches
 * "onnx/config.json".
 */
#include "platform/hub/FilePatterns.h"

#include <fnmatch.h>

namespace quellmar::platform {

bool matchesAnyPattern(std::string_view fileName, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  const std::string name(fileName);
  for (const auto& pattern : patterns)
    if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  return false;
}

}  // namespace quellmar::platform
