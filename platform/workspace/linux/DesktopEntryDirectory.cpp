#include "platform/workspace/linux/DesktopEntryDirectory.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

#include "platform/util/FileContents.h"
#include "platform/util/UserFolders.h"
#include "platform/workspace/linux/DesktopEntry.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"

namespace quellmar::platform {

namespace {

namespace fs = std::filesystem;

// Subfolders below applications/ that a listing walks into.
constexpr int maximumDepth = 3;

// The id of an entry file below an applications folder: its path there
// without ".desktop", "/" written "-".
std::string identifierOf(const fs::path& root, const fs::path& file) {
  std::string id = file.lexically_relative(root).replace_extension().generic_string();
  std::ranges::replace(id, '/', '-');
  return id;
}

// The file of the id below `folder`: "<id>.desktop" in it, or, since a
// subfolder's "/" becomes "-" in an id, "<rest>" in a subfolder named by
// the id up to one of its "-". Only existing subfolders are tried, so a
// lookup costs a few checks however many entries the folder holds.
std::optional<fs::path> entryFile(const fs::path& folder, std::string_view identifier) {
  std::error_code error;
  fs::path direct = folder / (std::string(identifier) + ".desktop");
  if (fs::is_regular_file(direct, error)) return direct;
  for (std::size_t dash = identifier.find('-'); dash != std::string_view::npos; dash = identifier.find('-', dash + 1)) {
    const std::string_view subfolder = identifier.substr(0, dash);
    // An id names a file below the folder, never one beside or above it.
    if (subfolder.empty() || subfolder == "." || subfolder == "..") continue;
    if (!fs::is_directory(folder / subfolder, error)) continue;
    if (auto found = entryFile(folder / subfolder, identifier.substr(dash + 1))) return found;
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
      const auto contents = readFileContents(*file, maximumDesktopEntry_bytes);
      return contents ? parseDesktopEntry(*contents) : std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, InstalledApplication>> DesktopEntryDirectory::applications() const {
  std::vector<std::pair<std::string, InstalledApplication>> out;
  visitEntries([&out](std::string id, std::string_view contents) {
    if (auto application = parseMenuEntry(contents)) out.emplace_back(std::move(id), std::move(*application));
    return false;
  });
  return out;
}

std::optional<std::string> DesktopEntryDirectory::identifierOfWindowClass(std::string_view windowClass) const {
  std::optional<std::string> found;
  if (windowClass.empty()) return found;
  visitEntries([&](std::string id, std::string_view contents) {
    const auto keys = desktopEntryKeys(contents);
    const auto claimed = keys.find("StartupWMClass");
    if (claimed == keys.end() || claimed->second != windowClass || !parseDesktopEntry(contents)) return false;
    found = std::move(id);
    return true;
  });
  return found;
}

std::optional<std::string> DesktopEntryDirectory::identifierNamedBy(const std::vector<std::string>& names) const {
  const auto lower = [](std::string name) {
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
  };
  std::vector<std::string> candidates = names;
  for (const auto& name : names) candidates.push_back(lower(name));
  for (const auto& candidate : candidates)
    if (!candidate.empty() && application(candidate)) return candidate;
  for (const auto& name : names)
    if (auto claimed = identifierOfWindowClass(name)) return claimed;
  return std::nullopt;
}

void DesktopEntryDirectory::visitEntries(
    const std::function<bool(std::string id, std::string_view contents)>& visit) const {
  std::set<std::string, std::less<>> seen;
  for (const fs::path& folder : dataFolders_ ? *dataFolders_ : dataSearchFolders()) {
    const fs::path root = folder / "applications";
    std::error_code error;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
      if (walk.depth() >= maximumDepth) walk.disable_recursion_pending();
      std::error_code kind;
      if (walk->path().extension() != ".desktop" || !walk->is_regular_file(kind)) continue;
      // The first file with the id decides, even one that hides the application.
      std::string id = identifierOf(root, walk->path());
      if (!seen.insert(id).second) continue;
      const auto contents = readFileContents(walk->path(), maximumDesktopEntry_bytes);
      if (contents && visit(std::move(id), *contents)) return;
    }
  }
}

const ApplicationDirectory& desktopEntries() {
  static const DesktopEntryDirectory directory;
  return directory;
}

}  // namespace quellmar::platform
