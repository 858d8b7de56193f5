#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/workspace/AppIcon.h"

namespace quellmar::platform {

// What the desktop knows of one installed application.
struct InstalledApplication {
  std::u16string displayName;
  AppIcon icon;

  friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

// Finds installed applications by identifier (on this desktop, the
// desktop-entry id, such as "org.gnome.TextEditor").
class ApplicationDirectory {
 public:
  virtual ~ApplicationDirectory() = default;
  ApplicationDirectory(const ApplicationDirectory&) = delete;
  ApplicationDirectory& operator=(const ApplicationDirectory&) = delete;

  // The installed application with this identifier, read afresh; none when
  // no such application is installed.
  virtual std::optional<InstalledApplication> application(std::string_view identifier) const = 0;

  // Every application the desktop offers in its menus, with its
  // identifier, read afresh; in no particular order.
  virtual std::vector<std::pair<std::string, InstalledApplication>> applications() const = 0;

 protected:
  ApplicationDirectory() = default;
};

// The running desktop's directory: the one installSystemApplicationDirectory()
// names. Ends the process when there is none.
const ApplicationDirectory& systemApplicationDirectory();

// Makes what `directory` returns (the same directory on every call, never
// destroyed) the system's for the rest of the process; the composition root
// installs the desktop's this way, before any other thread runs.
void installSystemApplicationDirectory(const ApplicationDirectory& (*directory)());

}  // namespace quellmar::platform
