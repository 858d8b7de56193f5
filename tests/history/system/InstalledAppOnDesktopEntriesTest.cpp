/*
 * Checks how an app id becomes a name and an icon, using real desktop entry files. A directory can
 * be passed in, as two tests do, or found through the XDG variables, as the cache test does in a
 * temporary folder.
 */
#include "history/InstalledApp.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/bundle/BuildInfo.h"
#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using platform::AppIcon;

const std::filesystem::path fixture = std::filesystem::path(QUELLMAR_TEST_DATA) / "desktop-entries";
const AppIcon questionMark = AppIcon::themed("dialog-question");

TEST(InstalledApp, NamesInstalledAndUninstalledApplications) {
  const platform::DesktopEntryDirectory directory({fixture / "system"});
  struct Case {
    std::string bundleID;
    std::u16string name;
    AppIcon icon;
  };
  // An installed app takes both from its entry. Otherwise a known app has its listed name, and any
  // other the part after its last dot: the whole id without a dot, nothing when the dot ends it.
  const Case cases[] = {
      {"org.gnome.TextEditor", u"Text Editor", AppIcon::themed("org.gnome.TextEditor")},
      {"com.agilebits.onepassword7", u"1Password 7", questionMark},
      {"org.example.Notes", u"Notes", questionMark},
      {"Notes", u"Notes", questionMark},
      {"org.example.", u"", questionMark},
  };
  for (const Case& c : cases) {
    const InstalledApp app(c.bundleID, directory);
    EXPECT_EQ(app.bundleID, c.bundleID);
    EXPECT_EQ(app.name, c.name) << c.bundleID;
    EXPECT_EQ(app.icon, c.icon) << c.bundleID;
  }
}

TEST(InstalledApp, CacheKeepsTheFirstLookup) {
  const TemporaryFolder data;
  // Both variables point into the temporary folder, so apps installed on the machine cannot affect
  // the result.
  const ScopedEnvironment home("XDG_DATA_HOME", data.path().string());
  const ScopedEnvironment dirs("XDG_DATA_DIRS", (data.path() / "none").string());
  const std::string id = "org.example.InstalledLater";

  // The lookup has to come before the entry is written, since it is this miss that the cache must
  // hold on to.
  const InstalledApp before = InstalledApp::cached(id);
  EXPECT_EQ(before.name, u"InstalledLater");
  EXPECT_EQ(before.icon, questionMark);

  std::filesystem::create_directories(data.path() / "applications");
  std::ofstream(data.path() / "applications" / (id + ".desktop")) << "[Desktop Entry]\nName=Later\nIcon=later\n";
  // A direct lookup finds the new entry, which proves that the old name below comes from the
  // cache.
  EXPECT_EQ(InstalledApp(id).name, u"Later");
  const InstalledApp after = InstalledApp::cached(id);
  EXPECT_EQ(after.name, u"InstalledLater");
  EXPECT_EQ(after.icon, questionMark);
}

TEST(InstalledApp, QuellmarsOwnIdentifierIsNamedQuellmarWithoutAnEntry) {
  const platform::DesktopEntryDirectory none(std::vector<std::filesystem::path>{});
  const InstalledApp own(platform::build_info::appID, none);
  EXPECT_EQ(own.name, u"Quellmar");
  EXPECT_EQ(own.icon, AppIcon::themed(platform::build_info::appID)) << "its own icon, not the question mark";
}

}  // namespace
}  // namespace quellmar
