#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// Why the desktop's keyboard and mouse cannot be reached.
enum class InputUnavailableReason {
  noDisplay,
  wayland,
  connectionFailed,
  noXkb,
  noXInput2,
  noXTest,
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::InputUnavailableReason> {
  using Reason = platform::InputUnavailableReason;
  static constexpr CaseNames<Reason, 6> names{{{
      {Reason::noDisplay, "noDisplay"},
      {Reason::wayland, "wayland"},
      {Reason::connectionFailed, "connectionFailed"},
      {Reason::noXkb, "noXkb"},
      {Reason::noXInput2, "noXInput2"},
      {Reason::noXTest, "noXTest"},
  }}};
};

}  // namespace quellmar

namespace quellmar::platform {

// The desktop's input cannot be reached; the detail is what the display
// server or the environment said.
using InputUnavailable = CaseError<InputUnavailableReason>;

}  // namespace quellmar::platform
