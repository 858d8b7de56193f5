#include "platform/workspace/linux/DesktopEntryDirectory.h"

#include <algorithm>
#include <system_error>

#include "platform/util/FileContents.h"
#include "platform/util/UserFolders.h"
#include "platform/workspace/linux/DesktopEntry.h"

namespace quellmar::platform {

namespace {

namespace fs = std::filesystem;

// The desktop-entry id of a file below an applications folder.
std::string desktopEntryId(const fs::path& applications, const fs::path& file) {
  std::string id = file.lexically_relative(applications).replace_extension().generic_string();
  std::ranges::replace(id, '/', '-');
  return id;
}

std::optional<fs::path> entryFile(const fs::path& applications, std::string_view identifier) {
  std::error_code error;
  fs::path direct = applications / (std::string(identifier) + ".desktop");
  if (fs::is_regular_file(direct, error)) return direct;
  // Only a file in a subfolder has an id with a "-" in place of its "/".
  if (identifier.find('-') == std::string_view::npos) return std::nullopt;
  for (fs::recursive_directory_iterator it(applications, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".desktop" && it->is_regular_file(error) &&
        desktopEntryId(applications, it->path()) == identifier)
      return it->path();
  }
  return std::nullopt;
}

}  // namespace

DesktopEntryDirectory::DesktopEntryDirectory(std::vector<std::filesystem::path> dataFolders)
    : dataFolders_(std::move(dataFolders)) {}

std::optional<InstalledApplication> DesktopEntryDirectory::application(std::string_view identifier) const {
  // An id names a file in the folder, never a path elsewhere.
  if (identifier.empty() || identifier.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  for (const fs::path& folder : dataFolders_ ? *dataFolders_ : dataSearchFolders()) {
    // The first file with the id decides, even one that hides the application.
    if (const auto file = entryFile(folder / "applications", identifier)) {
      const auto contents = readFileContents(*file);
      return contents ? parseDesktopEntry(*contents) : std::nullopt;
    }
  }
  return std::nullopt;
}

const ApplicationDirectory& systemApplicationDirectory() {
  static const DesktopEntryDirectory directory;
  return directory;
}

}  // namespace quellmar::platform
