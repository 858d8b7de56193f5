#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar::platform {

// Applications as the XDG desktop-entry files describe them: the id
// "org.gnome.TextEditor" is the file applications/org.gnome.TextEditor.desktop
// (applications/kde4/okular.desktop is "kde4-okular") in the first data
// folder that has it. A file of more than 64 KB counts as no application.
class DesktopEntryDirectory final : public ApplicationDirectory {
 public:
  // The data folders of the environment, read at every lookup.
  DesktopEntryDirectory() = default;
  // Fixed data folders, the first one first.
  explicit DesktopEntryDirectory(std::vector<std::filesystem::path> dataFolders);

  std::optional<InstalledApplication> application(std::string_view identifier) const override;
  // The entries the menus show; an id in an earlier folder hides the same
  // id in later ones.
  std::vector<std::pair<std::string, InstalledApplication>> applications() const override;

  // The id of the first entry whose StartupWMClass is `windowClass`, as a
  // window's WM_CLASS names it; none when no entry claims it.
  std::optional<std::string> identifierOfWindowClass(std::string_view windowClass) const;

  // The id of the application one of `names` (a window class, a program's
  // name) stands for: the entry named after the first one that names one,
  // as given or in lower case, as desktops match them ("Chromium" is
  // chromium.desktop), else the first entry that one claims as its
  // StartupWMClass; none when no entry answers to any.
  std::optional<std::string> identifierNamedBy(const std::vector<std::string>& names) const;

 private:
  // Every entry file once, by id, the first folder's first; `visit` answers
  // true to stop.
  void visitEntries(const std::function<bool(std::string id, std::string_view contents)>& visit) const;

  std::optional<std::vector<std::filesystem::path>> dataFolders_;
};

// The directory of the environment's data folders, made on first use and
// never destroyed: the desktop's.
const ApplicationDirectory& desktopEntries();

}  // namespace quellmar::platform
