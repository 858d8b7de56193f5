/*
 * Checks how the user's base folders and the data search path follow the XDG variables. Each case
 * sets a variable for its own scope, calls the function and compares the path. Absolute values are
 * taken, and anything else falls back to a default.
 */
#include "platform/util/UserFolders.h"

#include <gtest/gtest.h>

#include "support/ScopedEnvironment.h"

namespace quellmar::platform {
namespace {

TEST(UserFolders, BaseFoldersFollowTheirVariableWhenAbsolute) {
  ScopedEnvironment home("HOME", "/home/someone");
  struct Folder {
    const char* variable;
    std::filesystem::path (*folder)();
    std::string fallback;
  };
  // The fallbacks are built on the HOME set above, so the results do not depend on who runs the
  // test.
  const Folder folders[] = {
      {"XDG_DATA_HOME", userDataFolder, "/home/someone/.local/share"},
      {"XDG_CONFIG_HOME", userConfigFolder, "/home/someone/.config"},
      {"XDG_CACHE_HOME", userCacheFolder, "/home/someone/.cache"},
  };
  for (const auto& [variable, folder, fallback] : folders) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"/data/place", "/data/place"},
        {std::nullopt, fallback},
        {"", fallback},
        {"relative/place", fallback},  // ignored, as the XDG rules say
    };
    for (const auto& [value, expected] : cases) {
      ScopedEnvironment setting(variable, value);
      EXPECT_EQ(folder(), expected) << variable << "=" << value.value_or("(unset)");
    }
  }
}

TEST(UserFolders, DataSearchFoldersPutTheUsersFirst) {
  ScopedEnvironment home("XDG_DATA_HOME", "/home/someone/data");
  using Folders = std::vector<std::filesystem::path>;
  // Empty and relative pieces are dropped, and the defaults step in only when no piece is left.
  // "/opt/share::relative/share:/usr/share/" keeps two of its four pieces, so /usr/local/share is
  // not added. The trailing slash stays, and it counts when paths are compared.
  const std::pair<std::optional<std::string>, Folders> cases[] = {
      {std::nullopt, {"/home/someone/data", "/usr/local/share", "/usr/share"}},
      {"", {"/home/someone/data", "/usr/local/share", "/usr/share"}},
      {"relative:", {"/home/someone/data", "/usr/local/share", "/usr/share"}},
      {"/opt/share::relative/share:/usr/share/", {"/home/someone/data", "/opt/share", "/usr/share/"}},
  };
  for (const auto& [value, expected] : cases) {
    ScopedEnvironment dirs("XDG_DATA_DIRS", value);
    EXPECT_EQ(dataSearchFolders(), expected) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quellmar::platform
