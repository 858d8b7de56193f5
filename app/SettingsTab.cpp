/*
 * Looks up a settings tab's title and symbol in one constant table.
 */
#include "app/SettingsTab.h"

#include <array>

namespace quellmar {

namespace {

struct TabLook {
  std::string_view title;
  std::string_view symbol;
};

// Indexed by the enum's value, so the rows must keep the order of SettingsTab: apps is 4 and finds
// the fifth row.
constexpr std::array<TabLook, 6> looks{{
    {"General", "gearshape"},
    {"Models", "cpu"},
    {"Languages", "globe"},
    {"Corrections", "checkmark.circle"},
    {"Apps", "square.grid.2x2"},
    {"About", "info.circle"},
}};

const TabLook& look(SettingsTab tab) { return looks[static_cast<std::size_t>(tab)]; }

}  // namespace

std::string_view title(SettingsTab tab) { return look(tab).title; }
std::string_view symbolName(SettingsTab tab) { return look(tab).symbol; }

}  // namespace quellmar
