/*
 * Collects the programs behind one identifier by reading its desktop entry in each data folder in
 * turn. The result keeps the folders' order and may hold the same path twice.
 */
#include "platform/workspace/linux/ApplicationCopies.h"

#include <string>

#include "platform/util/FileContents.h"
#include "platform/util/UserFolders.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"
#include "platform/workspace/linux/DesktopExecLine.h"

namespace quellmar::platform {

std::vector<std::filesystem::path> applicationPrograms(std::string_view identifier) {
  std::vector<std::filesystem::path> programs;
  // The identifier becomes a file name, so a slash would lead out of the applications folder.
  if (identifier.empty() || identifier.find('/') != std::string_view::npos) return programs;
  for (const std::filesystem::path& folder : dataSearchFolders()) {
    const auto contents = readFileContents(folder / "applications" / (std::string(identifier) + ".desktop"),
                                           maximumDesktopEntry_bytes);
    if (!contents) continue;
    const auto keys = desktopEntryKeys(*contents);
    const auto hidden = keys.find("Hidden");
    const auto exec = keys.find("Exec");
    // A hidden entry, or one without Exec, drops only this folder's copy; the search goes on.
    if ((hidden != keys.end() && hidden->second == "true") || exec == keys.end()) continue;
    if (auto program = execProgram(exec->second)) programs.push_back(std::move(*program));
  }
  return programs;
}

}  // namespace quellmar::platform
