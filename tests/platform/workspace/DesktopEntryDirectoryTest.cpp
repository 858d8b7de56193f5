#include "platform/workspace/linux/DesktopEntryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScopedEnvironment.h"

namespace quellmar::platform {
namespace {

const std::filesystem::path fixture = std::filesystem::path(QUELLMAR_TEST_DATA) / "desktop-entries";

InstalledApplication themed(std::u16string name, std::string icon) {
  return {std::move(name), AppIcon::themed(std::move(icon))};
}

TEST(DesktopEntryDirectory, FindsTheEntryThatClaimsAWindowClass) {
  const DesktopEntryDirectory directory({fixture / "home", fixture / "system"});
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"Okular", "kde4-okular"},
      {"okular", std::nullopt},         // the class as written, not folded
      {"RemovedWindow", std::nullopt},  // the claiming entry is hidden by the one in home
      {"NamelessWindow", std::nullopt},  // an entry without a name is no application
      {"", std::nullopt},
  };
  for (const auto& [windowClass, id] : cases)
    EXPECT_EQ(directory.identifierOfWindowClass(windowClass), id) << windowClass;
}

TEST(DesktopEntryDirectory, FindsEntriesByDesktopId) {
  const DesktopEntryDirectory directory({fixture / "home", fixture / "system"});
  struct Case {
    std::string id;
    std::optional<InstalledApplication> expected;
  };
  const Case cases[] = {
      // The first folder wins; localised names and other groups are not the entry's.
      {"org.example.Editor", themed(u"Example Editor", "accessories-text-editor")},
      // A hidden entry hides the one further down, too.
      {"org.example.Removed", std::nullopt},
      // CR LF lines, spaces around "=", escapes.
      {"org.gnome.TextEditor", themed(u"Text Editor", "org.gnome.TextEditor")},
      {"kde4-okular", InstalledApplication{u"Okular", {AppIcon::Source::filePath, "/opt/okular/share/okular.png"}}},
      {"org.example.NoIcon", themed(u"No Icon", "application-x-executable")},
      {"org.example.Nameless", std::nullopt},
      {"org.example.Missing", std::nullopt},
      {"kde4/okular", std::nullopt},
      {"../system/applications/org.gnome.TextEditor", std::nullopt},
      {"..-..-system-applications-org.gnome.TextEditor", std::nullopt},
      {".-kde4-okular", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(directory.application(c.id), c.expected) << c.id;
}

TEST(DesktopEntryDirectory, ListsWhatTheMenusOfferUnderTheIdsItFindsThemBy) {
  const DesktopEntryDirectory directory({fixture / "home", fixture / "system"});
  auto listed = directory.applications();
  std::ranges::sort(listed, {}, &std::pair<std::string, InstalledApplication>::first);
  // Not the removed one (hidden in the first folder), the nameless one, the
  // one kept out of the menus (NoDisplay) or the link.
  const std::vector<std::pair<std::string, InstalledApplication>> expected{
      {"kde4-okular", InstalledApplication{u"Okular", {AppIcon::Source::filePath, "/opt/okular/share/okular.png"}}},
      {"org.example.Editor", themed(u"Example Editor", "accessories-text-editor")},
      {"org.example.NoIcon", themed(u"No Icon", "application-x-executable")},
      {"org.gnome.TextEditor", themed(u"Text Editor", "org.gnome.TextEditor")},
  };
  EXPECT_EQ(listed, expected);
  for (const auto& [id, application] : listed) EXPECT_EQ(directory.application(id), application) << id;
  EXPECT_TRUE(DesktopEntryDirectory({fixture / "nowhere"}).applications().empty());
}

TEST(DesktopEntryDirectory, FollowsTheXdgDataFolders) {
  const ScopedEnvironment home("XDG_DATA_HOME", (fixture / "home").string());
  const ScopedEnvironment dirs("XDG_DATA_DIRS", "relative/share::" + (fixture / "system").string());
  const DesktopEntryDirectory directory;
  EXPECT_EQ(directory.application("org.example.Editor"), themed(u"Example Editor", "accessories-text-editor"));
  EXPECT_EQ(directory.application("org.gnome.TextEditor"), themed(u"Text Editor", "org.gnome.TextEditor"));

  const ScopedEnvironment onlySystem("XDG_DATA_HOME", (fixture / "system").string());
  EXPECT_EQ(directory.application("org.example.Editor"), themed(u"Shadowed Editor", "shadowed"));
}

}  // namespace
}  // namespace quellmar::platform
