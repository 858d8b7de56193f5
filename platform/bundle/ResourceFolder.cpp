/*
 * Works on the path's text alone: two levels up from the program, then down again, without
 * checking that the folder exists.
 */
#include "platform/bundle/ResourceFolder.h"

#include "platform/process/RunningExecutable.h"

namespace quellmar::platform {

std::optional<std::filesystem::path> resourceFolder() {
  const auto program = runningExecutable();
  if (!program) return std::nullopt;
  return (program->parent_path().parent_path() / "share" / "quellmar").lexically_normal();
}

}  // namespace quellmar::platform
