/*
 * Turns the command line into one request and builds the texts printed for help and version.
 * parseCommandLine matches an option against the LaunchVerb case names. commandLineHelp joins a
 * fixed option table with what the given session reports about itself, wrapping those descriptions
 * to the terminal width. No state is kept between calls.
 */
#include "app/LaunchVerb.h"

#include <fmt/format.h>

#include "platform/bundle/BuildInfo.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

// Printed in this order. The parser reads the case names instead, so a verb without a row here
// would still be accepted but go unlisted.
constexpr std::pair<LaunchVerb, std::string_view> helpLines[] = {
    {LaunchVerb::settings, "open the Settings window (also what a plain second start does)"},
    {LaunchVerb::history, "open the Correction History window"},
    {LaunchVerb::setup, "open the setup window"},
    {LaunchVerb::correct, "correct the focused text field now (what a desktop's shortcut runs)"},
    {LaunchVerb::undo, "undo the last correction"},
    {LaunchVerb::pause, "pause corrections"},
    {LaunchVerb::resume, "resume corrections"},
    {LaunchVerb::quit, "quit the running Quellmar"},
};

// Help lines are wrapped for a terminal of 100 columns.
constexpr std::size_t lineWidth = 100;

// `paragraph` as lines of at most `width` characters (a longer word stands
// alone), each after `indent`.
std::string wrapped(const std::string& paragraph, const std::string& indent, std::size_t width) {
  std::string lines, line;
  std::size_t start = 0;
  while (start < paragraph.size()) {
    auto end = paragraph.find(' ', start);
    if (end == std::string::npos) end = paragraph.size();
    const auto word = paragraph.substr(start, end - start);
    // Width counts Unicode scalars, not bytes, and includes the indent: at 100 with a two-space
    // indent, a line holds 98 characters of text. An empty line takes its word unmeasured, which
    // lets an over-long word through.
    if (!line.empty() && text::scalarCount(text::fromUtf8(indent + line + " " + word)) > width) {
      lines += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines += indent + line + "\n";
  return lines;
}

}  // namespace

bool startsQuellmar(LaunchVerb verb) {
  return verb == LaunchVerb::settings || verb == LaunchVerb::history || verb == LaunchVerb::setup;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine::Run run;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Arguments are judged left to right: `--pause --help` gives Help, while `--bogus --help`
    // stops at the first as Wrong.
    if (argument == "--help" || argument == "-h") return {CommandLine::Help{}};
    if (argument == "--version") return {CommandLine::Version{}};
    const auto verb = argument.starts_with("--") ? fromRawValue<LaunchVerb>(argument.substr(2)) : std::nullopt;
    // A second verb is refused even when it repeats the first.
    if (!verb || run.verb) return {CommandLine::Wrong{std::string(argument)}};
    run.verb = verb;
  }
  return {run};
}

std::string commandLineHelp(const platform::SessionCapabilities& session) {
  std::string help =
      "Usage: quellmar [OPTION]\n"
      "Fixes typing mistakes in the focused text field. Started again while it runs, it asks the\n"
      "running copy for the option's menu item (with none, its Settings window).\n\n";
  // Padding to ten columns aligns the descriptions; the longest verb, `settings`, leaves two
  // spaces.
  for (const auto& [verb, line] : helpLines) help += fmt::format("  --{:<10}{}\n", rawValue(verb), line);
  help += fmt::format("  --{:<10}{}\n", "help", "show this help");
  help += fmt::format("  --{:<10}{}\n", "version", "show the version");
  help += fmt::format("\nOn this desktop ({}):\n", text::toUtf8(session.desktopName()));
  for (const auto& choice : session.choices()) help += wrapped(text::toUtf8(choice.description), "  ", lineWidth);
  return help;
}

std::string versionLine() {
  namespace info = platform::build_info;
  return fmt::format("{} {} ({})\n", info::displayName, info::version, info::build);
}

}  // namespace quellmar
