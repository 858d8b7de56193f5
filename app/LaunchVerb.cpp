#include "app/LaunchVerb.h"

#include <fmt/format.h>

#include "platform/bundle/BuildInfo.h"

namespace quellmar {
namespace {

constexpr std::pair<LaunchVerb, std::string_view> helpLines[] = {
    {LaunchVerb::settings, "open the Settings window (also what a plain second start does)"},
    {LaunchVerb::history, "open the Correction History window"},
    {LaunchVerb::setup, "open the setup window"},
    {LaunchVerb::undo, "undo the last correction"},
    {LaunchVerb::pause, "pause corrections"},
    {LaunchVerb::resume, "resume corrections"},
    {LaunchVerb::quit, "quit the running Quellmar"},
};

}  // namespace

bool startsQuellmar(LaunchVerb verb) {
  return verb == LaunchVerb::settings || verb == LaunchVerb::history || verb == LaunchVerb::setup;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine::Run run;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return {CommandLine::Help{}};
    if (argument == "--version") return {CommandLine::Version{}};
    const auto verb = argument.starts_with("--") ? fromRawValue<LaunchVerb>(argument.substr(2)) : std::nullopt;
    if (!verb || run.verb) return {CommandLine::Wrong{std::string(argument)}};
    run.verb = verb;
  }
  return {run};
}

std::string commandLineHelp() {
  std::string help =
      "Usage: quellmar [OPTION]\n"
      "Fixes typing mistakes in the focused text field. Started again while it runs, it asks the\n"
      "running copy for the option's menu item (with none, its Settings window).\n\n";
  for (const auto& [verb, line] : helpLines) help += fmt::format("  --{:<10}{}\n", rawValue(verb), line);
  help += fmt::format("  --{:<10}{}\n", "help", "show this help");
  help += fmt::format("  --{:<10}{}\n", "version", "show the version");
  return help;
}

std::string versionLine() {
  namespace info = platform::build_info;
  return fmt::format("{} {} ({})\n", info::displayName, info::version, info::build);
}

}  // namespace quellmar
