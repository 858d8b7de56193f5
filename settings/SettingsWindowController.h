#pragma once

#include <memory>
#include <optional>

#include "settings/SettingsTab.h"

class QWidget;

namespace quellmar {

// Owns the settings window: made on its first showing and kept when closed,
// with the tab it was left on. Main thread only.
class SettingsWindowController {
 public:
  SettingsWindowController();
  ~SettingsWindowController();
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Shows the window on `tab`; none keeps the last tab.
  void show(std::optional<SettingsTab> tab);
  SettingsTab selectedTab() const { return selectedTab_; }
  QWidget* window() const;

 private:
  SettingsTab selectedTab_ = SettingsTab::general;
  std::unique_ptr<QWidget> window_;
};

}  // namespace quellmar
