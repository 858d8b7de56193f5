#pragma once

#include <cstdint>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// The modifier key whose double tap starts a correction; stored by case name.
enum class TapModifier { command, option, control, shift };

template <>
struct CaseNameTable<TapModifier> {
  static constexpr CaseNames<TapModifier, 4> names{{{
      {TapModifier::command, "command"},
      {TapModifier::option, "option"},
      {TapModifier::control, "control"},
      {TapModifier::shift, "shift"},
  }}};
};

// Its bit among the raw events' flags (platform::EventFlag).
std::uint32_t flagMask(TapModifier modifier);
// The key's name as the desktop writes it: "Super", "Alt", "Ctrl" or "Shift".
std::string_view displaySymbol(TapModifier modifier);

}  // namespace quellmar
