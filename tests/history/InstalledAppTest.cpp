/*
 * Checks the table of known apps and the default denied list drawn from it: the table holds ids
 * from two platforms, the denied list only those of this desktop.
 */
#include "history/InstalledApp.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

TEST(InstalledApp, KnownAppsKeepTheOriginalTenAndAddThisDesktopsTerminals) {
  for (const char* original : {"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
                               "dev.warp.Warp-Stable", "com.apple.dt.Xcode", "com.microsoft.VSCode",
                               "com.todesktop.230313mzl4w4u92", "com.jetbrains.intellij", "com.1password.1password",
                               "com.agilebits.onepassword7"})
    EXPECT_TRUE(knownApps().contains(original)) << original;
  // Desktop-entry ids as Debian's packages install them.
  for (const char* desktopID : {"org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole", "xfce4-terminal",
                            "debian-xterm", "code", "1password"})
    EXPECT_TRUE(knownApps().contains(desktopID)) << desktopID;
}

TEST(InstalledApp, TheDefaultDeniedListHoldsOnlyIdentifiersOfThisDesktop) {
  const std::set<std::string> denied = defaultDeniedAppIDs();
  // Ten is the length of the first list in the test above. Adding a known app that is not denied
  // by default breaks this equation.
  EXPECT_EQ(denied.size(), knownApps().size() - 10);
  for (const std::string& id : denied) {
    // Each denied id must also be a known app, so the two lists cannot drift apart.
    EXPECT_TRUE(knownApps().contains(id)) << id;
    EXPECT_FALSE(id.starts_with("com.")) << id;
  }
  EXPECT_TRUE(denied.contains("debian-xterm"));
  EXPECT_FALSE(denied.contains("com.googlecode.iterm2"));
}

}  // namespace
}  // namespace quellmar
