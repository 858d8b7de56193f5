#pragma once

#include <filesystem>

namespace quellmar::platform {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::filesystem::path homeFolder();

// Where user data lives: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::filesystem::path userDataFolder();

}  // namespace quellmar::platform
