#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// How long the correction history keeps its entries; stored by case name.
// The pickers list the cases in this order.
enum class HistoryRetention { off, oneHour, threeHours, eightHours, untilQuit };

template <>
struct CaseNameTable<HistoryRetention> {
  static constexpr CaseNames<HistoryRetention, 5> names{{{
      {HistoryRetention::off, "off"},
      {HistoryRetention::oneHour, "oneHour"},
      {HistoryRetention::threeHours, "threeHours"},
      {HistoryRetention::eightHours, "eightHours"},
      {HistoryRetention::untilQuit, "untilQuit"},
  }}};
};

// The age past which an entry is dropped; none for off and untilQuit, which
// have no age limit (off keeps nothing at all).
std::optional<std::chrono::seconds> ageLimit(HistoryRetention retention);

// The retention pickers' text: "Keep nothing", "1 hour", "3 hours",
// "8 hours", "Until Quellmar quits".
std::string_view pickerLabel(HistoryRetention retention);

// The history window's footer line, such as "History is off.".
std::string_view summary(HistoryRetention retention);

}  // namespace quellmar
