#pragma once

#include <string>
#include <string_view>

#include "platform/input/InputUnavailable.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

// Why the application cannot work in this session at all: it says so in a
// message box and on standard error, and exits with status 1.
enum class LaunchProblem {
  waylandUnreachable,
  noDisplay,
  displayUnreachable,
  noSessionBus,
  noAccessibilityBus,
  noXkb,
  noXInput2,
  noXTest,
};

template <>
struct CaseNameTable<LaunchProblem> {
  static constexpr CaseNames<LaunchProblem, 8> names{{{
      {LaunchProblem::waylandUnreachable, "waylandUnreachable"},
      {LaunchProblem::noDisplay, "noDisplay"},
      {LaunchProblem::displayUnreachable, "displayUnreachable"},
      {LaunchProblem::noSessionBus, "noSessionBus"},
      {LaunchProblem::noAccessibilityBus, "noAccessibilityBus"},
      {LaunchProblem::noXkb, "noXkb"},
      {LaunchProblem::noXInput2, "noXInput2"},
      {LaunchProblem::noXTest, "noXTest"},
  }}};
};

// What the user reads: the reason and the one step that mends it.
std::u16string_view message(LaunchProblem problem);

// The launch problem of keyboard and mouse input that cannot be reached.
LaunchProblem launchProblem(platform::InputUnavailableReason reason);

}  // namespace quellmar
