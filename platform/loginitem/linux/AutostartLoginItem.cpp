/*
 * Starts the application at login through a desktop entry in an autostart folder. The entry files
 * are the only record of the setting: status() reads them afresh, registerApp() writes the user's
 * entry, and unregisterApp() removes it or hides a system entry behind it. An entry counts as
 * enabled only when it is not switched off and its Exec line runs this very executable.
 */
#include "platform/loginitem/linux/AutostartLoginItem.h"

#include <fmt/format.h>

#include <system_error>

#include "platform/bundle/BuildInfo.h"
#include "platform/log/Logger.h"
#include "platform/process/RunningExecutable.h"
#include "platform/util/FileContents.h"
#include "platform/util/UserFolders.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"
#include "platform/workspace/linux/DesktopExecLine.h"

namespace quellmar::platform {

namespace {

namespace fs = std::filesystem;

// A missing key holds no value, so an entry without "Hidden" is not taken as hidden.
bool holds(const std::map<std::string, std::string, std::less<>>& keys, std::string_view key, std::string_view value) {
  const auto found = keys.find(key);
  return found != keys.end() && found->second == value;
}

std::expected<void, std::string> writeEntry(const fs::path& file, const std::string& contents) {
  if (auto written = writeFileAtomically(file, contents); !written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::string appID, std::optional<fs::path> executable)
    : appID_(std::move(appID)), executable_(std::move(executable)) {}

// Fixes the folders; without them folders() works them out again on each call.
AutostartLoginItem::AutostartLoginItem(std::string appID, std::optional<fs::path> executable, Folders folders)
    : appID_(std::move(appID)), executable_(std::move(executable)), folders_(std::move(folders)) {}

AutostartLoginItem::Folders AutostartLoginItem::folders() const {
  if (folders_) return *folders_;
  Folders found{userConfigFolder() / "autostart", {}};
  for (const fs::path& folder : systemConfigFolders()) found.system.push_back(folder / "autostart");
  return found;
}

// Needs executable_ to be set, which status() checks first. An entry that cannot be read is logged
// and counts as not starting the application.
bool AutostartLoginItem::startsThisExecutable(const fs::path& entry) const {
  const auto contents = readFileContents(entry, maximumDesktopEntry_bytes);
  if (!contents) {
    Logger::app().error("Could not read the autostart entry {}: {}", entry.string(), contents.error().message());
    return false;
  }
  const auto keys = desktopEntryKeys(*contents);
  // X-GNOME-Autostart-enabled is GNOME's switch for an entry left in place.
  if (holds(keys, "Hidden", "true") || holds(keys, "X-GNOME-Autostart-enabled", "false")) return false;
  const auto exec = keys.find("Exec");
  if (exec == keys.end()) return false;
  const auto program = execProgram(exec->second);
  std::error_code error;
  // Compares the files rather than the spelling of the paths, so a symbolic link to this
  // executable matches. A program that no longer exists gives false, not an exception.
  return program && fs::equivalent(*program, *executable_, error);
}

int AutostartLoginItem::status() const {
  if (!executable_) return notFound;
  const Folders where = folders();
  std::error_code error;
  // The user's entry, hidden or not, stands in for the system's of that name.
  if (const fs::path user = where.user / fileName(); fs::exists(user, error))
    return startsThisExecutable(user) ? enabled : notRegistered;
  // The first system folder with an entry of this name decides, even if that entry is switched
  // off; later folders are not looked at.
  for (const fs::path& folder : where.system)
    if (const fs::path system = folder / fileName(); fs::exists(system, error))
      return startsThisExecutable(system) ? enabled : notRegistered;
  return notRegistered;
}

std::expected<void, std::string> AutostartLoginItem::registerApp() {
  if (!executable_) return std::unexpected("this executable has no stable path");
  // Done before anything is written, so a path that cannot be put in an Exec line leaves an
  // existing entry as it was.
  const auto exec = execLineRunning(*executable_);
  if (!exec)
    return std::unexpected(
        fmt::format("the path {} holds a control character or is not UTF-8", executable_->string()));
  // Replaces whatever entry the user has, including the hidden one unregisterApp() may have left,
  // so registering again brings the application back.
  return writeEntry(folders().user / fileName(), fmt::format("[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name={}\n"
                                                             "Exec={}\n"
                                                             "X-GNOME-Autostart-enabled=true\n",
                                                             build_info::displayName, *exec));
}

std::expected<void, std::string> AutostartLoginItem::unregisterApp() {
  const Folders where = folders();
  std::error_code error;
  // Removing the user's entry would let the system's take effect again. A hidden entry is written
  // in its place: status() finds it first, sees Hidden=true and returns notRegistered.
  for (const fs::path& folder : where.system)
    if (fs::exists(folder / fileName(), error))
      return writeEntry(where.user / fileName(), fmt::format("[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name={}\n"
                                                             "Hidden=true\n",
                                                             build_info::displayName));
  // Removing a file that is not there returns false without an error, so unregistering twice
  // succeeds; only a real error is passed on.
  if (!fs::remove(where.user / fileName(), error) && error) return std::unexpected(error.message());
  return {};
}

AutostartLoginItem& AutostartLoginItem::mainApp() {
  // Made on first use; the executable's path is looked up then and kept for the rest of the
  // process.
  static AutostartLoginItem service(build_info::appID, runningExecutable());
  return service;
}

}  // namespace quellmar::platform
