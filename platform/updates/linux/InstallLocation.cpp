#include "platform/updates/linux/InstallLocation.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/updates/InstallManifest.h"

namespace quellmar::platform {
namespace {

bool ownedAndWritable(const std::filesystem::path& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
         ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::optional<InstallLocation> InstallLocation::of(const std::filesystem::path& executable) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(executable, error);
  if (error) return std::nullopt;
  for (std::filesystem::path folder = resolved.parent_path(); folder.has_relative_path();
       folder = folder.parent_path()) {
    if (!InstallManifest::read(folder)) continue;
    if (!ownedAndWritable(folder) || !ownedAndWritable(folder.parent_path())) return std::nullopt;
    return InstallLocation(folder, resolved.lexically_relative(folder));
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, UpdateError> InstallLocation::makeStagingFolder() const {
  std::string pattern = (prefix_.parent_path() / ("." + prefix_.filename().string() + "-update-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return std::unexpected(UpdateError::installFailed);
  return std::filesystem::path(pattern);
}

std::expected<void, UpdateError> InstallLocation::swapIn(const std::filesystem::path& staged) const {
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, prefix_.c_str(), RENAME_EXCHANGE) != 0)
    return std::unexpected(UpdateError::installFailed);
  // What is left at `staged` is the old install; a failure to remove it
  // leaves a stray folder, not a broken install.
  std::error_code ignored;
  std::filesystem::remove_all(staged, ignored);
  return {};
}

}  // namespace quellmar::platform
