#pragma once

#include "platform/util/CaseNames.h"

namespace quellmar {

// The tabs of the settings window, in toolbar order.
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

}  // namespace quellmar
