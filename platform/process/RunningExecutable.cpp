#include "platform/process/RunningExecutable.h"

#include <system_error>

namespace quellmar::platform {

std::optional<std::filesystem::path> runningExecutable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // The kernel marks a file deleted after the start with " (deleted)".
  if (error || !std::filesystem::is_regular_file(executable, error)) return std::nullopt;
  return executable;
}

}  // namespace quellmar::platform
