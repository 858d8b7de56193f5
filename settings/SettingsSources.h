#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/bundle/ResourceFolder.h"

namespace quellmar {

class AppModel;
class UpdateController;

namespace platform {
class KeyboardMap;
}

namespace settings {

// What the settings window shows and changes: the application model and
// its parts, all of which outlive the window. The pages keep no copy of
// any of it.
struct SettingsSources {
  AppModel& model;
  // None without update checks.
  UpdateController* updates;
  // Opens the setup window; asked at the moment it is wanted.
  std::function<void()> showOnboarding;
  // Names the keys of the shortcuts; none without an X display.
  const platform::KeyboardMap* layout = nullptr;
  // The folder of the shipped files (Acknowledgements.txt).
  std::optional<std::filesystem::path> resources = platform::resourceFolder();
};

}  // namespace settings
}  // namespace quellmar
