#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/updates/InstallManifest.h"
#include "platform/updates/UpdateError.h"

namespace quellmar::platform {

// A self-contained install that its user may replace: a folder (the prefix)
// with an install manifest at its top that lists the executable, owned by
// the user, with the prefix and the folder around it writable. A system
// package or a build tree is none.
class InstallLocation {
 public:
  // The install that `executable` runs from, if it is such an install: the
  // nearest folder above it that holds a manifest.
  static std::optional<InstallLocation> of(const std::filesystem::path& executable);

  const std::filesystem::path& prefix() const { return prefix_; }
  // The executable's path, which a swapped-in build has at the same place.
  std::filesystem::path executable() const { return prefix_ / executableInside_; }

  // Why the prefix may not be replaced as a whole: it is the home folder,
  // or an XDG base folder or one above such a folder, or it holds something
  // its manifest does not list (another program's files beside the
  // install's). None when the install owns all of it.
  std::optional<std::string> whyNotReplaceable() const;

  // A new empty folder beside the prefix, on the same file system.
  std::expected<std::filesystem::path, UpdateError> makeStagingFolder() const;
  // Exchanges `staged` and the prefix in one step (renameat2 with
  // RENAME_EXCHANGE), so that the prefix is never missing; then removes the
  // files the old manifest lists, and the folders they leave empty, from
  // where `staged` was. Refuses (notOwnFolder) while the prefix is not
  // replaceable, and (notVerified) a staged tree with files its manifest
  // does not list.
  std::expected<void, UpdateError> swapIn(const std::filesystem::path& staged) const;

 private:
  InstallLocation(std::filesystem::path prefix, std::filesystem::path executableInside)
      : prefix_(std::move(prefix)), executableInside_(std::move(executableInside)) {}
  // The prefix's manifest when the install owns all of the prefix, else why not.
  std::expected<InstallManifest, std::string> ownManifest() const;
  std::filesystem::path prefix_;
  std::filesystem::path executableInside_;
};

}  // namespace quellmar::platform
