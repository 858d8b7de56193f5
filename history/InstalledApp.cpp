/*
 * Finds a name and an icon for an application identifier, whether or not the application is
 * installed. The constructor asks the application directory first and falls back to built-in
 * names; cached() keeps the finished results for the whole process. One table of desktop
 * identifiers feeds both the known names and the default denied set, so an edit there changes
 * both.
 */
#include "history/InstalledApp.h"

#include <unordered_map>

#include "platform/bundle/AppDisplayName.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/concurrency/MainThread.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

platform::AppIcon questionMarkIcon() { return platform::AppIcon::themed("dialog-question"); }

std::u16string nameOfUninstalled(const std::string& bundleID) {
  if (bundleID == platform::build_info::appID) return platform::appDisplayName();
  // Both calls return the same static map, which is what makes the two iterators comparable.
  if (const auto known = knownApps().find(bundleID); known != knownApps().end()) return known->second;
  // With no known name, "org.example.Editor" becomes "Editor", and an identifier without a dot is
  // used whole.
  const std::size_t dot = bundleID.rfind('.');
  return text::fromUtf8(dot == std::string::npos ? bundleID : bundleID.substr(dot + 1));
}

}  // namespace

// The parameter has been moved from once the body runs, so the body reads the member bundleID
// instead.
InstalledApp::InstalledApp(std::string id, const platform::ApplicationDirectory& directory) : bundleID(std::move(id)) {
  if (auto installed = directory.application(bundleID)) {
    name = std::move(installed->displayName);
    icon = std::move(installed->icon);
  } else {
    name = nameOfUninstalled(bundleID);
    // Quellmar run from where it was built has no entry, but its own icon.
    icon = bundleID == platform::build_info::appID ? platform::AppIcon::themed(bundleID) : questionMarkIcon();
  }
}

InstalledApp InstalledApp::cached(const std::string& bundleID) {
  // The map below has no lock; keeping to one thread is what protects it.
  platform::assertMainThread();
  static std::unordered_map<std::string, InstalledApp> cache;
  if (const auto found = cache.find(bundleID); found != cache.end()) return found->second;
  // Fallback results are stored too, so an application installed after its first lookup keeps its
  // fallback name and icon until quit. The caller gets a copy and cannot alter the cached one.
  return cache.emplace(bundleID, InstalledApp(bundleID)).first->second;
}

namespace {

// Desktop-entry ids of terminals, code editors and password managers here.
const std::map<std::string, std::u16string>& desktopApps() {
  // Each key added here is also refused correction by default, through defaultDeniedAppIDs().
  static const std::map<std::string, std::u16string> apps{
      {"org.gnome.Terminal", u"GNOME Terminal"},
      {"org.gnome.Console", u"Console"},
      {"org.kde.konsole", u"Konsole"},
      {"xfce4-terminal", u"Xfce Terminal"},
      {"debian-xterm", u"XTerm"},
      {"debian-uxterm", u"UXTerm"},
      {"dev.warp.Warp", u"Warp"},
      {"code", u"Visual Studio Code"},
      {"cursor", u"Cursor"},
      {"jetbrains-idea", u"IntelliJ IDEA"},
      {"jetbrains-idea-ce", u"IntelliJ IDEA Community Edition"},
      {"1password", u"1Password"},
  };
  return apps;
}

}  // namespace

const std::map<std::string, std::u16string>& knownApps() {
  static const std::map<std::string, std::u16string> apps = [] {
    std::map<std::string, std::u16string> all{
        {"com.apple.Terminal", u"Terminal"},
        {"com.googlecode.iterm2", u"iTerm2"},
        {"com.mitchellh.ghostty", u"Ghostty"},
        {"dev.warp.Warp-Stable", u"Warp"},
        {"com.apple.dt.Xcode", u"Xcode"},
        {"com.microsoft.VSCode", u"Visual Studio Code"},
        {"com.todesktop.230313mzl4w4u92", u"Cursor"},
        {"com.jetbrains.intellij", u"IntelliJ IDEA"},
        {"com.1password.1password", u"1Password"},
        {"com.agilebits.onepassword7", u"1Password 7"},
    };
    // Inserting a range does not replace existing keys, so a name listed above would win over one
    // from the desktop table for the same identifier.
    all.insert(desktopApps().begin(), desktopApps().end());
    return all;
  }();
  return apps;
}

std::set<std::string> defaultDeniedAppIDs() {
  std::set<std::string> identifiers;
  // Taken from the desktop table alone: the other identifiers in knownApps() have names but are
  // not denied.
  for (const auto& [identifier, name] : desktopApps()) identifiers.insert(identifier);
  return identifiers;
}

}  // namespace quellmar
