/*
 * Finds the install around a running executable and replaces it with a staged build. The lookup
 * walks up to the nearest manifest; the caller then asks for a staging folder beside the prefix,
 * fills it and has it exchanged with the prefix. The check that the install owns its whole prefix
 * runs on request and again inside the swap, since the folder can change in between. After the
 * exchange the old manifest decides what is deleted.
 */
#include "platform/updates/linux/InstallLocation.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/updates/InstallManifest.h"
#include "platform/util/Environment.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// lstat() does not follow a symbolic link, so a link to a folder fails here. access() tests the
// real user id, the same one getuid() returns.
bool ownedAndWritable(const fs::path& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
         ::access(folder.c_str(), W_OK) == 0;
}

// The folders that other programs share: the home folder and the XDG base folders.
std::vector<fs::path> sharedFolders() {
  std::vector<fs::path> folders{homeFolder(),         userDataFolder(),  userConfigFolder(), userCacheFolder(),
                                userStateFolder(),    homeFolder() / ".local/bin"};
  if (const fs::path runtime = environmentVariable("XDG_RUNTIME_DIR"); runtime.is_absolute()) folders.push_back(runtime);
  std::ranges::copy(dataSearchFolders(), std::back_inserter(folders));
  std::ranges::copy(systemConfigFolders(), std::back_inserter(folders));
  return folders;
}

// Whether `folder` is `inner` or lies above it.
bool holds(const fs::path& folder, const fs::path& inner) {
  // Compares whole path components: /opt/app holds itself and /opt/app/bin, but not /opt/apple.
  const auto [end, rest] = std::ranges::mismatch(folder, inner);
  return end == folder.end();
}

// Removes the files `manifest` lists below `root`, then the folders left
// empty and `root` itself when nothing else is left in it.
void removeListed(const fs::path& root, const InstallManifest& manifest) {
  std::error_code ignored;
  std::vector<fs::path> folders;
  for (const std::string& file : manifest.files) {
    fs::remove(root / file, ignored);
    // For share/icons/a.png this adds share/icons and share. A folder may be added repeatedly;
    // removing one that is already gone does nothing.
    for (fs::path folder = fs::path(file).parent_path(); !folder.empty(); folder = folder.parent_path())
      folders.push_back(folder);
  }
  fs::remove(root / installManifestName, ignored);
  // Deepest first; remove() leaves a folder that still holds something.
  std::ranges::sort(folders, [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  for (const fs::path& folder : folders) fs::remove(root / folder, ignored);
  if (!fs::remove(root, ignored))
    Logger::app().error("Kept {} after the update: it holds files the old install did not list", root.string());
}

}  // namespace

std::optional<InstallLocation> InstallLocation::of(const fs::path& executable) {
  std::error_code error;
  const fs::path resolved = fs::canonical(executable, error);
  if (error) return std::nullopt;
  // The nearest manifest decides: if it does not list the executable, the search ends with none
  // instead of trying higher up. For /opt/app/bin/tool with a manifest in /opt/app, `inside` is
  // bin/tool.
  for (fs::path folder = resolved.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
    const auto manifest = InstallManifest::read(folder);
    if (!manifest) continue;
    const fs::path inside = resolved.lexically_relative(folder);
    if (!manifest->files.contains(inside.generic_string())) return std::nullopt;
    // The folder above must be writable too, because staging and the exchange change entries
    // there.
    if (!ownedAndWritable(folder) || !ownedAndWritable(folder.parent_path())) return std::nullopt;
    return InstallLocation(folder, inside);
  }
  return std::nullopt;
}

std::optional<std::string> InstallLocation::whyNotReplaceable() const {
  const auto owned = ownManifest();
  if (owned) return std::nullopt;
  return owned.error();
}

std::expected<InstallManifest, std::string> InstallLocation::ownManifest() const {
  std::error_code error;
  // A prefix that cannot be resolved gives an empty path, which holds() finds above everything, so
  // the replacement is refused.
  const fs::path prefix = fs::weakly_canonical(prefix_, error);
  for (const fs::path& shared : sharedFolders())
    if (holds(prefix, fs::weakly_canonical(shared, error)))
      return std::unexpected(
          fmt::format("{} is or holds {}, which other programs use too", prefix_.string(), shared.string()));
  auto manifest = InstallManifest::read(prefix_);
  if (!manifest) return std::unexpected(fmt::format("{} lost its install manifest", prefix_.string()));
  if (const auto unlisted = manifest->firstUnlistedIn(prefix_))
    return std::unexpected(
        fmt::format("{} holds {}, which is not part of the install", prefix_.string(), unlisted->string()));
  return std::move(*manifest);
}

std::expected<fs::path, UpdateError> InstallLocation::makeStagingFolder() const {
  // /opt/app gives /opt/.app-update-XXXXXX; mkdtemp() writes the unique ending into `pattern`
  // itself.
  std::string pattern = (prefix_.parent_path() / ("." + prefix_.filename().string() + "-update-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return std::unexpected(UpdateError::installFailed);
  return fs::path(pattern);
}

std::expected<void, UpdateError> InstallLocation::swapIn(const fs::path& staged) const {
  const auto update = InstallManifest::read(staged);
  if (!update || update->firstUnlistedIn(staged)) return std::unexpected(UpdateError::notVerified);
  // Read before the exchange, because afterwards prefix_ holds the new build and its manifest.
  const auto old = ownManifest();
  if (!old) {
    Logger::app().error("Update not installed: {}", old.error());
    return std::unexpected(UpdateError::notOwnFolder);
  }
  // The exchange needs both paths on one file system; when it fails, both trees are still where
  // they were.
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, prefix_.c_str(), RENAME_EXCHANGE) != 0)
    return std::unexpected(UpdateError::installFailed);
  // What is left at `staged` is the old install; a failure to remove it
  // leaves a stray folder, not a broken install.
  removeListed(staged, *old);
  return {};
}

}  // namespace quellmar::platform
