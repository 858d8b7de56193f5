#pragma once

#include <filesystem>
#include <optional>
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

 private:
  std::optional<std::vector<std::filesystem::path>> dataFolders_;
};

}  // namespace quellmar::platform
