#include "platform/util/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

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
  for (std::filesystem::path folder : colonSeparatedItems(environmentVariable("XDG_DATA_DIRS")))
    if (folder.is_absolute()) folders.push_back(std::move(folder));
  if (folders.size() == 1) folders.insert(folders.end(), {"/usr/local/share", "/usr/share"});
  return folders;
}

}  // namespace quellmar::platform
