/*
 * Makes the settings window on demand and brings it forward. The window works on this object's
 * sources_ by reference, so both live here together. Until a window exists, General counts as the
 * selected tab.
 */
#include "settings/SettingsWindowController.h"

#include "app/AppModel.h"
#include "platform/concurrency/MainThread.h"
#include "settings/SettingsWindow.h"

namespace quellmar::settings {

SettingsWindowController::SettingsWindowController(AppModel& model)
    : SettingsWindowController(SettingsSources{model, model.updates(),
                                               // Set at launch, after this controller is made.
                                               [weak = model.weak_from_this()] {
                                                 // The weak pointer does not keep the model alive,
                                                 // and the handler is looked up at each call, so one
                                                 // set later is still found.
                                                 const auto model = weak.lock();
                                                 if (model && model->onShowOnboarding) model->onShowOnboarding();
                                               },
                                               model.keyboard()}) {}

SettingsWindowController::SettingsWindowController(SettingsSources sources) : sources_(std::move(sources)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show(std::optional<SettingsTab> tab) {
  platform::assertMainThread();
  if (!window_) window_ = std::make_unique<SettingsWindow>(sources_, SettingsTab::general);
  // Selecting the current tab again would refit the window's height, so it is skipped.
  if (tab && *tab != window_->selected()) window_->select(*tab);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

SettingsTab SettingsWindowController::selected() const {
  return window_ ? window_->selected() : SettingsTab::general;
}

}  // namespace quellmar::settings
