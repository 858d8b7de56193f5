#include "desktop/TapModifier.h"

#include <array>

#include "platform/input/ModifierBits.h"

namespace quellmar {
namespace {

struct TapModifierTraits {
  std::uint32_t flag;
  std::string_view symbol;
};

// In the order of the cases.
constexpr std::array<TapModifierTraits, 4> traits{{
    {platform::EventFlag::command, "\u2318"},
    {platform::EventFlag::option, "\u2325"},
    {platform::EventFlag::control, "\u2303"},
    {platform::EventFlag::shift, "\u21E7"},
}};

}  // namespace

std::uint32_t flagMask(TapModifier modifier) { return traits[static_cast<std::size_t>(modifier)].flag; }

std::string_view displaySymbol(TapModifier modifier) { return traits[static_cast<std::size_t>(modifier)].symbol; }

}  // namespace quellmar
