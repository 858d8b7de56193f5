#pragma once

namespace quellmar {

// The tabs of the settings window, in their order.
enum class SettingsTab { general, models, languages, corrections, apps, about };

}  // namespace quellmar
