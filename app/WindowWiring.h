#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/SettingsTab.h"

namespace quellmar {

// The three window controllers the application keeps for the whole run.
template <class Onboarding, class Settings, class History>
struct WindowControllers {
  std::shared_ptr<Onboarding> onboarding;
  std::shared_ptr<Settings> settings;
  std::shared_ptr<History> historyWindow;
};

// The history window's name of the model's current choice; "unknown" once
// the model is gone.
template <class Model>
std::function<std::string()> describeModel(std::weak_ptr<Model> weak) {
  return [weak] {
    const auto model = weak.lock();
    return model ? std::string(model->modelChoice().displayName()) : std::string("unknown");
  };
}

// The history window's way to the settings: their Corrections tab.
template <class Model>
std::function<void()> openCorrectionsSettings(std::weak_ptr<Model> weak) {
  return [weak] {
    const auto model = weak.lock();
    if (model && model->onShowSettings) model->onShowSettings(SettingsTab::corrections);
  };
}

// Sets the model's three window callbacks, each holding its controller
// weakly, replacing what they held. The controllers are made by the caller
// (the executable, which links every window), in the order setup, settings,
// history.
template <class Model, class Onboarding, class Settings, class History>
void wireWindowCallbacks(Model& model, const WindowControllers<Onboarding, Settings, History>& windows) {
  model.onShowOnboarding = [weak = std::weak_ptr(windows.onboarding)] {
    if (const auto onboarding = weak.lock()) onboarding->show();
  };
  model.onShowSettings = [weak = std::weak_ptr(windows.settings)](std::optional<SettingsTab> tab) {
    if (const auto settings = weak.lock()) settings->show(tab);
  };
  model.onShowHistory = [weak = std::weak_ptr(windows.historyWindow)] {
    if (const auto history = weak.lock()) history->show();
  };
}

}  // namespace quellmar
