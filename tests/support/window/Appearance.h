#pragma once

#include <string_view>

namespace quellmar::testing {

// The two looks every window is tested and photographed in: Fusion's own
// light palette, and the dark one (ui::darkPalette) set on the application.
enum class Appearance { light, dark };

inline constexpr Appearance allAppearances[] = {Appearance::light, Appearance::dark};

// Sets the application's palette (and so every widget's) to `appearance`,
// and lets the widgets take it on.
void useAppearance(Appearance appearance);
Appearance currentAppearance();
std::string_view appearanceName(Appearance appearance);

}  // namespace quellmar::testing
