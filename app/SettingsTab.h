#pragma once

#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// The settings window's tabs, in toolbar order. The case name is also the
// identifier of the tab's toolbar item.
enum class SettingsTab { general, models, languages, corrections, apps, about };

template <>
struct CaseNameTable<SettingsTab> {
  static constexpr CaseNames<SettingsTab, 6> names{{{
      {SettingsTab::general, "general"},
      {SettingsTab::models, "models"},
      {SettingsTab::languages, "languages"},
      {SettingsTab::corrections, "corrections"},
      {SettingsTab::apps, "apps"},
      {SettingsTab::about, "about"},
  }}};
};

// The window title and toolbar label: "General", "Models", ...
std::string_view title(SettingsTab tab);
// The toolbar item's symbol ("gearshape", "cpu", ...).
std::string_view symbolName(SettingsTab tab);

}  // namespace quellmar
