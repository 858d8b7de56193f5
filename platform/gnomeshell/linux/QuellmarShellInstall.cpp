/*
 * Installs the shipped GNOME Shell extension into the user's folder and switches it on in the
 * shell's settings. The source files and the settings schema are checked first, so a failure there
 * leaves the installed copy untouched. The settings are changed only after the new folder is in
 * place.
 */
#include "platform/gnomeshell/linux/QuellmarShellExtension.h"

#include "platform/gnomeshell/linux/QuellmarShellBus.h"
#include "platform/util/linux/GSettingsValues.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace quellmar::platform {

namespace fs = std::filesystem;

namespace {

GSettingsPtr shellSettings() { return settingsOf("org.gnome.shell"); }

}  // namespace

std::expected<void, std::string> QuellmarShellExtension::install(const fs::path& shipped) {
  std::error_code error;
  if (!fs::exists(shipped / "metadata.json", error) || !fs::exists(shipped / "extension.js", error))
    return std::unexpected("The GNOME Shell extension is not in " + shipped.string() + ".");
  auto settings = shellSettings();
  if (!settings) return std::unexpected(std::string("GNOME Shell's settings (org.gnome.shell) are not installed."));

  // A whole new copy beside the old one, then swapped in: never half of each.
  const fs::path target = userFolder();
  const fs::path fresh = target.parent_path() / (target.filename().string() + ".new");
  // Clears what an interrupted earlier install may have left, so no stale file mixes into the new
  // copy.
  fs::remove_all(fresh, error);
  fs::create_directories(fresh, error);
  if (!error) fs::copy(shipped, fresh, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) return std::unexpected("Could not copy the GNOME Shell extension to " + fresh.string() + ": " + error.message());
  // A non-empty folder cannot be renamed over, so the old copy goes first. If its removal fails,
  // the rename fails too and reports the error.
  fs::remove_all(target, error);
  fs::rename(fresh, target, error);
  if (error) return std::unexpected("Could not install the GNOME Shell extension in " + target.string() + ": " + error.message());

  auto enabled = stringsOf(settings.get(), "enabled-extensions");
  // Added only when absent, so installing again leaves one entry.
  if (std::ranges::find(enabled, quellmar_shell::uuid) == enabled.end()) enabled.emplace_back(quellmar_shell::uuid);
  auto disabled = stringsOf(settings.get(), "disabled-extensions");
  std::erase(disabled, quellmar_shell::uuid);
  if (!setStrings(settings.get(), "enabled-extensions", enabled) ||
      !setStrings(settings.get(), "disabled-extensions", disabled) ||
      !g_settings_set_boolean(settings.get(), "disable-user-extensions", FALSE))
    return std::unexpected(std::string("GNOME Shell's settings could not be changed."));
  // GSettings writes are asynchronous; this waits until they have reached the backend.
  g_settings_sync();
  return {};
}

}  // namespace quellmar::platform
