/*
 * Works out the XDG base folders from the environment on each call, so a changed variable takes
 * effect at the next one. Single folders go through baseFolder and lists through systemFolders;
 * both drop relative paths before using their fallback. Nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/util/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "platform/util/Environment.h"

namespace quellmar::platform {

std::filesystem::path homeFolder() {
  if (auto home = environmentVariable("HOME"); !home.empty()) return home;
  // getpwuid gives null for a user id without an entry.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

namespace {

// The folder named by `variable` when it is an absolute path (the XDG rules
// ignore a relative one), else `fallback` below the home folder.
std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& fallback) {
  // An empty path is not absolute, so an empty variable ends at the fallback too.
  if (std::filesystem::path folder = environmentVariable(variable); folder.is_absolute()) return folder;
  return homeFolder() / fallback;
}

// The absolute folders of the list in `variable`, else `fallback`.
std::vector<std::filesystem::path> systemFolders(const char* variable,
                                                 std::initializer_list<std::filesystem::path> fallback) {
  std::vector<std::filesystem::path> folders;
  // With /a, b and /c in the list, /a and /c stay, in that order.
  for (std::filesystem::path folder : colonSeparatedItems(environmentVariable(variable)))
    if (folder.is_absolute()) folders.push_back(std::move(folder));
  // A list of nothing but relative folders counts as empty as well.
  if (folders.empty()) folders.assign(fallback);
  return folders;
}

}  // namespace

std::filesystem::path userDataFolder() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path userConfigFolder() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path userCacheFolder() { return baseFolder("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path userStateFolder() { return baseFolder("XDG_STATE_HOME", ".local/state"); }

std::vector<std::filesystem::path> dataSearchFolders() {
  // The user's folder comes first, so a search that stops at its first hit prefers the user's own
  // files.
  std::vector<std::filesystem::path> folders{userDataFolder()};
  std::ranges::move(systemFolders("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}), std::back_inserter(folders));
  return folders;
}

std::vector<std::filesystem::path> systemConfigFolders() { return systemFolders("XDG_CONFIG_DIRS", {"/etc/xdg"}); }

}  // namespace quellmar::platform
