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

}  // namespace quellmar::platform
