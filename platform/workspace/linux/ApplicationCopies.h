#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The programs that the installed applications with this identifier run:
// for each data folder (most important first) whose applications folder has
// the desktop entry "<identifier>.desktop", not hidden, the file its Exec
// runs. Symbolic links are not resolved; a program may no longer exist.
std::vector<std::filesystem::path> applicationPrograms(std::string_view identifier);

}  // namespace quellmar::platform
