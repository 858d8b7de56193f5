#include "platform/util/UserFolders.h"

#include <gtest/gtest.h>

#include "support/ScopedEnvironment.h"

namespace quellmar::platform {
namespace {

TEST(UserFolders, DataFolderFollowsXdgDataHomeWhenAbsolute) {
  ScopedEnvironment home("HOME", "/home/someone");
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"/data/place", "/data/place"},
      {std::nullopt, "/home/someone/.local/share"},
      {"", "/home/someone/.local/share"},
      {"relative/place", "/home/someone/.local/share"},  // ignored, as the XDG rules say
  };
  for (const auto& [value, expected] : cases) {
    ScopedEnvironment data("XDG_DATA_HOME", value);
    EXPECT_EQ(userDataFolder(), expected) << value.value_or("(unset)");
  }
}

TEST(UserFolders, DataSearchFoldersPutTheUsersFirst) {
  ScopedEnvironment home("XDG_DATA_HOME", "/home/someone/data");
  using Folders = std::vector<std::filesystem::path>;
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
