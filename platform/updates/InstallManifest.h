#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The file at the top of a self-contained install (and of every update
// archive) that names the build it holds: {"version": "0.2.0", "build": 7}.
inline constexpr std::string_view installManifestName = "quellmar-install.json";

struct InstallManifest {
  std::string version;
  std::uint64_t build = 0;
  friend bool operator==(const InstallManifest&, const InstallManifest&) = default;

  // The manifest at the top of `folder`; none when it is missing, not a
  // regular file, over 4 KB or not of that form.
  static std::optional<InstallManifest> read(const std::filesystem::path& folder);
};

}  // namespace quellmar::platform
