#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The file at the top of a self-contained install (and of every update
// archive) that names the build it holds and every other file of it, by
// its path from the top:
// {"version": "0.2.0", "build": 7, "files": ["bin/quellmar", ...]}.
inline constexpr std::string_view installManifestName = "quellmar-install.json";
inline constexpr std::size_t maximumInstallManifest_bytes = 64 * 1024;

struct InstallManifest {
  std::string version;
  std::uint64_t build = 0;
  // "/"-separated paths below the top, the manifest's own not among them.
  std::set<std::string> files;
  friend bool operator==(const InstallManifest&, const InstallManifest&) = default;

  // The manifest at the top of `folder`; none when it is missing, not a
  // regular file, over 64 KB or not of that form (a path that is absolute,
  // has an empty, "." or ".." part, or names the manifest).
  static std::optional<InstallManifest> read(const std::filesystem::path& folder);

  // The first file or folder below `folder` that is neither the manifest,
  // nor a listed file, nor a folder on the way to one; none when there is
  // no such thing. A folder that cannot be looked into counts as one.
  std::optional<std::filesystem::path> firstUnlistedIn(const std::filesystem::path& folder) const;
};

}  // namespace quellmar::platform
