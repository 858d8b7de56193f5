#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The command line a desktop's shortcut runs to ask the running copy for a
// correction: "quellmar --correct" when that name, looked up in
// `searchPath` (PATH's form), starts `program`; otherwise `program` by its
// own path, quoted for the shell that reads the line, so that a copy run
// from its build folder is reached too.
std::string correctionCommand(const std::optional<std::filesystem::path>& program, std::string_view searchPath);

// The same for this process: the file it runs and its PATH.
std::string correctionCommand();

}  // namespace quellmar::platform
