/*
 * Looks up a tap modifier's event flag and display name in one table, whose rows are found by the
 * enum's numeric value. Reordering the cases without the rows would silently swap keys.
 */
#include "desktop/TapModifier.h"

#include <array>

#include "platform/input/ModifierBits.h"

namespace quellmar {
namespace {

struct TapModifierTraits {
  std::uint32_t flag;
  std::string_view name;
};

// In the order of the cases.
constexpr std::array<TapModifierTraits, 4> traits{{
    {platform::EventFlag::command, "Super"},
    {platform::EventFlag::option, "Alt"},
    {platform::EventFlag::control, "Ctrl"},
    {platform::EventFlag::shift, "Shift"},
}};

}  // namespace

// For example, control has the value 2 and so picks the third row.
std::uint32_t flagMask(TapModifier modifier) { return traits[static_cast<std::size_t>(modifier)].flag; }

std::string_view displaySymbol(TapModifier modifier) { return traits[static_cast<std::size_t>(modifier)].name; }

}  // namespace quellmar
