#pragma once

#include "app/SettingsTab.h"
#include "settings/SettingsSources.h"

class QWidget;

namespace quellmar::settings {

// The page of `tab`, built fresh with its view state at its start.
QWidget* settingsPage(SettingsTab tab, SettingsSources& sources, QWidget* parent);

}  // namespace quellmar::settings
