/*
 * Reads the list of files that belong to an install and checks a folder against it. read() accepts
 * a manifest whole or not at all, so one bad entry rejects it. firstUnlistedIn() then walks the
 * folder and stops at the first thing the list does not account for; listed files that are missing
 * go unreported.
 */
#include "platform/updates/InstallManifest.h"

#include <nlohmann/json.hpp>

#include "platform/hub/SafeRelativePath.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

// The folders that listed files lie in, "bin" and "share" for "share/x/y"'s "share/x" too.
std::set<std::string> foldersOf(const std::set<std::string>& files) {
  std::set<std::string> folders;
  for (const std::string& file : files)
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
      folders.insert(file.substr(0, slash));
  return folders;
}

}  // namespace

std::optional<InstallManifest> InstallManifest::read(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / installManifestName;
  std::error_code error;
  // symlink_status does not follow links, so a manifest that is itself a link is refused.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return std::nullopt;
  const auto contents = readFileContents(file, maximumInstallManifest_bytes);
  if (!contents) return std::nullopt;
  const auto json = nlohmann::json::parse(*contents, nullptr, false);
  // With exceptions turned off, malformed JSON gives a discarded value, which is no object either.
  if (!json.is_object()) return std::nullopt;
  const auto version = json.find("version");
  const auto build = json.find("build");
  const auto files = json.find("files");
  // A negative or fractional build, such as -7 or 7.5, is not an unsigned number and is refused.
  if (version == json.end() || !version->is_string() || build == json.end() || !build->is_number_unsigned() ||
      files == json.end() || !files->is_array())
    return std::nullopt;
  InstallManifest manifest{version->get<std::string>(), build->get<std::uint64_t>(), {}};
  for (const auto& path : *files) {
    if (!path.is_string()) return std::nullopt;
    const auto& name = path.get_ref<const std::string&>();
    if (!isSafeRelativePath(name) || name == installManifestName) return std::nullopt;
    manifest.files.insert(name);
  }
  return manifest;
}

std::optional<std::filesystem::path> InstallManifest::firstUnlistedIn(const std::filesystem::path& folder) const {
  const std::set<std::string> folders = foldersOf(files);
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, error);
  // Where the walk was when it could not go on: the folder it could not open.
  std::filesystem::path last = folder;
  // When increment() cannot enter a folder, `last` still names it, as that was the entry just
  // visited.
  for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    last = walk->path();
    const std::string inside = last.lexically_relative(folder).generic_string();
    // Links are not followed: a listed link is the install's, whatever it points at.
    const bool isFolder = walk->symlink_status(error).type() == std::filesystem::file_type::directory;
    if (error) break;
    // The kind must match too: a folder bearing a listed file's name counts as unlisted. The
    // manifest's name is excepted only at the top.
    if (isFolder ? !folders.contains(inside) : !files.contains(inside) && inside != installManifestName) return last;
  }
  if (error) return last;
  return std::nullopt;
}

}  // namespace quellmar::platform
