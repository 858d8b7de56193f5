#pragma once

#include <string>

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// Why the desktop's keyboard and mouse cannot be reached.
struct InputUnavailable {
  enum class Reason {
    noDisplay,
    wayland,
    connectionFailed,
    noXkb,
    noXInput2,
    noXTest,
  };

  Reason reason = Reason::noDisplay;
  // What the display server or the environment said, for the log.
  std::string detail;

  // The case name and the detail, for the log.
  std::string description() const;

  friend bool operator==(const InputUnavailable&, const InputUnavailable&) = default;
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::InputUnavailable::Reason> {
  using Reason = platform::InputUnavailable::Reason;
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
