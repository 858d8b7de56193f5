#pragma once

#include <string_view>
#include <vector>

namespace quellmar::platform {

// The lines of `text` without their ends (LF or CR LF), views into it; a
// text ending in a line end has no empty line after it.
std::vector<std::string_view> lines(std::string_view text);

}  // namespace quellmar::platform
