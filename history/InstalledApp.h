#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar {

// An application known by its bundle identifier, with the name and icon to
// show for it.
struct InstalledApp {
  std::string bundleID;
  std::u16string name;
  platform::AppIcon icon;

  // The installed application's name and icon; for one that is not
  // installed, Quellmar's own name for its own id, else its name in
  // knownApps() or the identifier's last piece after ".", and the
  // question-mark icon.
  explicit InstalledApp(std::string bundleID,
                        const platform::ApplicationDirectory& directory = platform::systemApplicationDirectory());

  // The same through the process-wide cache: the first lookup of an
  // identifier holds until quit. Main thread only.
  static InstalledApp cached(const std::string& bundleID);
};

// The well-known terminals, code editors and password managers, identifier
// to name: the original platform's ten identifiers (stored settings and
// reports may name them) and the desktop-entry ids of the same kinds of
// application here.
const std::map<std::string, std::u16string>& knownApps();

// The identifiers in which correction is refused by default: the known
// applications that can exist on this desktop.
std::set<std::string> defaultDeniedAppIDs();

}  // namespace quellmar
