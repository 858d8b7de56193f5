#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/session/SessionCapabilities.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

// A menu item asked for from the command line (`quellmar --settings`) or a
// desktop entry's action, and handed to the running copy by its case name.
enum class LaunchVerb { settings, history, setup, correct, undo, pause, resume, quit };

template <>
struct CaseNameTable<LaunchVerb> {
  static constexpr CaseNames<LaunchVerb, 8> names{{{
      {LaunchVerb::settings, "settings"},
      {LaunchVerb::history, "history"},
      {LaunchVerb::setup, "setup"},
      {LaunchVerb::correct, "correct"},
      {LaunchVerb::undo, "undo"},
      {LaunchVerb::pause, "pause"},
      {LaunchVerb::resume, "resume"},
      {LaunchVerb::quit, "quit"},
  }}};
};

// Whether the verb starts Quellmar when no copy runs (it opens a window),
// rather than acting on a running copy only.
bool startsQuellmar(LaunchVerb verb);

// What the command line asks for.
struct CommandLine {
  struct Run {
    std::optional<LaunchVerb> verb;  // none: start, or open the running copy's Settings
  };
  struct Help {};
  struct Version {};
  struct Wrong {
    std::string argument;
  };
  std::variant<Run, Help, Version, Wrong> request;
};

// Reads `quellmar [--settings | --history | … | --help | --version]`: at most one option.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The text `--help` prints: the usage, one line per option, and what works
// in `session` and what does not.
std::string commandLineHelp(const platform::SessionCapabilities& session);

// The line `--version` prints: the name, the version and the build ("Quellmar 0.1.0 (1)").
std::string versionLine();

}  // namespace quellmar
