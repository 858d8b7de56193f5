/*
 * Finds an identifier by linear search through the test's list; the first of several equal
 * identifiers wins, and an unknown one gives none.
 */
#include "platform/workspace/fake/FakeApplicationDirectory.h"

#include <algorithm>

namespace quellmar::platform {

std::optional<InstalledApplication> FakeApplicationDirectory::application(std::string_view identifier) const {
  const auto found = std::ranges::find(applications_, identifier, &std::pair<std::string, InstalledApplication>::first);
  if (found == applications_.end()) return std::nullopt;
  return found->second;
}

}  // namespace quellmar::platform
