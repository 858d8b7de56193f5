#pragma once

#include <string>

namespace quellmar::platform {

// An application's icon as the desktop names it; the user interface loads
// it (and shows nothing when the theme or the file has no such icon).
struct AppIcon {
  enum class Source { themeName, filePath };

  Source source = Source::themeName;
  // A name of the icon theme ("org.gnome.TextEditor") or an absolute path.
  std::string value;

  static AppIcon themed(std::string name) { return {Source::themeName, std::move(name)}; }

  friend bool operator==(const AppIcon&, const AppIcon&) = default;
};

}  // namespace quellmar::platform
