/*
 * Builds the shell line that asks for a correction, as the bare program name or as a quoted path.
 * One overload supplies this process's own file and PATH, the other decides between the two forms.
 */
#include "platform/process/CorrectionCommand.h"

#include <ranges>
#include <system_error>

#include "platform/process/RunningExecutable.h"
#include "platform/util/Environment.h"

namespace quellmar::platform {
namespace {

constexpr std::string_view programName = "quellmar";
constexpr std::string_view verb = " --correct";

bool startsProgram(std::string_view searchPath, const std::filesystem::path& program) {
  for (const auto folder : std::views::split(searchPath, ':')) {
    const std::string_view name(folder.begin(), folder.end());
    if (name.empty()) continue;
    std::error_code error;
    // Compares the files themselves, so a link in the folder that leads to the program counts too;
    // a folder without that name gives false instead of throwing.
    if (std::filesystem::equivalent(std::filesystem::path(name) / programName, program, error)) return true;
  }
  return false;
}

// In single quotes, each quote of the path closed, escaped and reopened.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char character : text) {
    if (character == '\'')
      quoted += "'\\''";
    else
      quoted += character;
  }
  return quoted + "'";
}

}  // namespace

std::string correctionCommand(const std::optional<std::filesystem::path>& program, std::string_view searchPath) {
  // Without a known program there is no path to quote, so the bare name is the fallback.
  if (!program || startsProgram(searchPath, *program)) return std::string(programName) + std::string(verb);
  return shellQuoted(program->string()) + std::string(verb);
}

std::string correctionCommand() {
  return correctionCommand(runningExecutable(), environmentVariable("PATH"));
}

}  // namespace quellmar::platform
