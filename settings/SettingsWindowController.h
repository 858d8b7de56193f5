#pragma once

#include <memory>
#include <optional>

#include "app/SettingsTab.h"
#include "settings/SettingsSources.h"

class QWidget;

namespace quellmar {
class AppModel;
}

namespace quellmar::settings {

class SettingsWindow;

// Owns the settings window for the whole run: made on the first show,
// hidden (never destroyed) when closed, so its tab, its pages and their
// state last until quit. Main thread only.
class SettingsWindowController {
 public:
  // The window over the application model's parts.
  explicit SettingsWindowController(AppModel& model);
  explicit SettingsWindowController(SettingsSources sources);
  ~SettingsWindowController();
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Makes the window on the first call (showing the tab selected before,
  // General at first), switches to `tab` when one is given, then brings
  // the window to the front, active.
  void show(std::optional<SettingsTab> tab = std::nullopt);

  SettingsTab selected() const;
  // The window, once made.
  SettingsWindow* window() const { return window_.get(); }

 private:
  SettingsSources sources_;
  std::unique_ptr<SettingsWindow> window_;
};

}  // namespace quellmar::settings
