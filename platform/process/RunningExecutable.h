#pragma once

#include <filesystem>
#include <optional>

namespace quellmar::platform {

// The file this process runs, symbolic links resolved; none when it has no
// stable path (it was deleted or replaced since the process started).
std::optional<std::filesystem::path> runningExecutable();

}  // namespace quellmar::platform
