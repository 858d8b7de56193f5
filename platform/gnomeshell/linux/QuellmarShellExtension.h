#pragma once

#include <expected>
#include <filesystem>
#include <string>

class QDBusConnection;

namespace quellmar::platform {

// Quellmar's GNOME Shell extension for the user: whether it runs, and its
// install, which copies the shipped files into the user's extensions and
// enables them as GNOME enables a user's extension (its uuid in
// org.gnome.shell's enabled-extensions, out of disabled-extensions, user
// extensions on). GNOME Shell on Wayland loads a new extension when the user
// next logs in.
class QuellmarShellExtension {
 public:
  enum class State {
    // No copy for this user.
    notInstalled,
    // Installed and enabled, but the shell runs without it (it starts at
    // the next login, or the user turned extensions off).
    waitingForLogin,
    // Answering on the bus, and as new as this copy of Quellmar.
    running,
    // Answering with an older interface than this copy of Quellmar speaks.
    outdated,
  };

  // The extension's folder as shipped (share/quellmar/gnome-shell/<uuid>
  // beside the program), and the user's copy.
  static std::filesystem::path shippedFolder();
  static std::filesystem::path userFolder();

  // Asked on `bus`, the session bus.
  static State state(const QDBusConnection& bus);

  // Copies `shipped` to `userFolder()` (replacing an older copy whole) and
  // enables it; fails, described, when the files cannot be written or GNOME
  // Shell's settings are not installed.
  static std::expected<void, std::string> install(const std::filesystem::path& shipped = shippedFolder());
};

}  // namespace quellmar::platform
