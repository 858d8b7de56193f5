#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// Whether a repository file is selected by glob patterns ("*" also crosses
// "/", as in the hub's own tools); no patterns select every file.
bool matchesAnyPattern(std::string_view fileName, const std::vector<std::string>& patterns);

}  // namespace quellmar::platform
