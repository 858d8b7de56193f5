#include "platform/util/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/util/Environment.h"

namespace quellmar::platform {

std::filesystem::path homeFolder() {
  if (auto home = environmentVariable("HOME"); !home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path userDataFolder() {
  if (std::filesystem::path data = environmentVariable("XDG_DATA_HOME"); data.is_absolute()) return data;
  return homeFolder() / ".local" / "share";
}

std::filesystem::path userCacheFolder() {
  if (std::filesystem::path cache = environmentVariable("XDG_CACHE_HOME"); cache.is_absolute()) return cache;
  return homeFolder() / ".cache";
}

std::vector<std::filesystem::path> dataSearchFolders() {
  std::vector<std::filesystem::path> folders{userDataFolder()};
  const std::string_view dirs = environmentVariable("XDG_DATA_DIRS");
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (std::filesystem::path folder = dirs.substr(start, end - start); folder.is_absolute()) folders.push_back(folder);
    start = end + 1;
  }
  if (folders.size() == 1) folders.insert(folders.end(), {"/usr/local/share", "/usr/share"});
  return folders;
}

}  // namespace quellmar::platform
