/*
 * Works out which desktop entry a running process belongs to, trying the strongest evidence first.
 * A Flatpak sandbox's id comes first, then the entry file the process was launched from, then the
 * bus names it owns, and last its accessible name and program name. Apart from the sandbox's id,
 * each answer must match an entry in the given directory; a clue that matches none gives way to
 * the next.
 */
#include "platform/workspace/linux/ProcessApplicationID.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/util/FileContents.h"
#include "platform/workspace/linux/FlatpakInfo.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// An environment block holds far less; this bounds a hostile one.
constexpr std::size_t environmentLimit = 1 << 20;

std::optional<std::string> environmentOf(pid_t process, std::string_view name) {
  const auto block = readFileContents(fs::path("/proc") / std::to_string(process) / "environ", environmentLimit);
  if (!block) return std::nullopt;
  // The "=" belongs to the prefix, so GIO_LAUNCHED_DESKTOP_FILE does not match the entry of
  // GIO_LAUNCHED_DESKTOP_FILE_PID.
  const std::string prefix = std::string(name) + "=";
  for (std::size_t at = 0; at < block->size();) {
    // Entries are separated by NUL bytes; one without a closing NUL runs to the end of the block.
    const auto end = std::min(block->find('\0', at), block->size());
    const std::string_view entry(block->data() + at, end - at);
    if (entry.starts_with(prefix)) return std::string(entry.substr(prefix.size()));
    at = end + 1;
  }
  return std::nullopt;
}

// The file name of the running executable, empty when the link cannot be read.
std::string programNameOf(pid_t process) {
  std::error_code error;
  const auto program = fs::read_symlink(fs::path("/proc") / std::to_string(process) / "exe", error);
  return error ? std::string() : program.filename().string();
}

}  // namespace

std::optional<std::string> applicationIDOfBusName(std::string_view busName, const DesktopEntryDirectory& entries) {
  // Names that begin with a colon are unique connection names, given out by the bus, and say
  // nothing about the application.
  if (busName.empty() || busName.front() == ':') return std::nullopt;
  // The whole name is tried first, so an id that itself ends in a dash and digits is found as it
  // stands. Otherwise such an ending is dropped: org.example.App-1234 is looked up as
  // org.example.App.
  if (entries.application(busName)) return std::string(busName);
  const auto dash = busName.rfind('-');
  // A dash at the very end is turned away here, because all_of would accept the empty run of
  // digits.
  if (dash == std::string_view::npos || dash + 1 == busName.size()) return std::nullopt;
  const auto digits = busName.substr(dash + 1);
  if (!std::ranges::all_of(digits, [](unsigned char c) { return std::isdigit(c) != 0; })) return std::nullopt;
  const auto named = busName.substr(0, dash);
  if (entries.application(named)) return std::string(named);
  return std::nullopt;
}

std::optional<std::string> applicationIDOfProcess(pid_t process, std::string_view accessibleName,
                                                  const std::vector<std::string>& ownedBusNames,
                                                  const DesktopEntryDirectory& entries) {
  if (auto sandboxed = flatpakApplicationIDOf(process)) return sandboxed;
  // Children inherit the variables: only the launched process itself counts.
  const auto launchedProcess = environmentOf(process, "GIO_LAUNCHED_DESKTOP_FILE_PID");
  const auto launched = environmentOf(process, "GIO_LAUNCHED_DESKTOP_FILE");
  // A missing process variable compares unequal, so the launched file then does not count.
  if (launched && launchedProcess == std::to_string(process)) {
    const fs::path entry(*launched);
    if (entry.extension() == ".desktop" && entries.application(entry.stem().string())) return entry.stem().string();
  }
  for (const auto& name : ownedBusNames)
    if (auto named = applicationIDOfBusName(name, entries)) return named;
  std::vector<std::string> names;
  // The accessible name goes in ahead of the program name, and identifierNamedBy keeps that order.
  if (!accessibleName.empty()) names.emplace_back(accessibleName);
  if (auto program = programNameOf(process); !program.empty()) names.push_back(std::move(program));
  return entries.identifierNamedBy(names);
}

}  // namespace quellmar::platform
