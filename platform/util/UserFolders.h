#pragma once

#include <filesystem>
#include <vector>

namespace quellmar::platform {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::filesystem::path homeFolder();

// Where user data lives: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::filesystem::path userDataFolder();

// Where settings live: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config.
std::filesystem::path userConfigFolder();

// Where caches live: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache.
std::filesystem::path userCacheFolder();

// Where state that outlives a run but is no settings lives: $XDG_STATE_HOME
// when it is an absolute path, else ~/.local/state.
std::filesystem::path userStateFolder();

// Where to look for data, most important first: userDataFolder(), then the
// absolute folders of $XDG_DATA_DIRS (/usr/local/share and /usr/share when
// it names none).
std::vector<std::filesystem::path> dataSearchFolders();

// The system's settings folders, most important first: the absolute folders
// of $XDG_CONFIG_DIRS (/etc/xdg when it names none).
std::vector<std::filesystem::path> systemConfigFolders();

}  // namespace quellmar::platform
