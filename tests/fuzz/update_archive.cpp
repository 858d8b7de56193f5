// Update archives: any bytes unpack or are refused, never a crash, and
// nothing is written outside the staging folder: no file beside it, and in
// an archive that unpacked no link that leads out of it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/updates/linux/UpdateArchive.h"
#include "tests/support/TemporaryFolder.h"

using namespace quellmar::platform;

namespace fs = std::filesystem;

namespace {

// Whether `link` (a path below `root`), with every link on its way
// followed, stays in `root`; a loop leads nowhere.
bool staysInside(const fs::path& root, const fs::path& link) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(link, error);
  if (error) return true;
  const fs::path inside = resolved.lexically_relative(fs::canonical(root));
  return !inside.empty() && *inside.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quellmar::TemporaryFolder folder;
  const fs::path sandbox = folder.path() / "sandbox";
  fs::remove_all(sandbox);
  const fs::path staging = sandbox / "beside" / "staging";
  fs::create_directories(staging);
  const fs::path archive = folder.path() / "update.archive";
  std::ofstream(archive, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  // A refused archive may leave part of itself in the staging folder,
  // which the updater then removes; only one that unpacked is installed.
  const bool unpacked = unpackUpdateArchive(archive, staging).has_value();

  // The sandbox holds the staging folder and the folder above it, nothing else.
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox, error)) {
    const fs::path& path = entry.path();
    if (path == staging || path == staging.parent_path()) continue;
    const fs::path inside = path.lexically_relative(staging);
    if (inside.empty() || *inside.begin() == "..") __builtin_trap();
    if (unpacked && entry.is_symlink() && !staysInside(staging, path)) __builtin_trap();
    if (!entry.is_symlink() && !entry.is_directory() && !entry.is_regular_file()) __builtin_trap();
    const auto permissions = fs::symlink_status(path).permissions();
    if ((permissions & (fs::perms::set_uid | fs::perms::set_gid)) != fs::perms::none) __builtin_trap();
  }
  return 0;
}
