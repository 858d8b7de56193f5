/*
 * Answers lookups with none and listings with an empty vector, through one shared static object
 * whose accessor has the signature that installSystemApplicationDirectory() takes.
 */
#include "platform/workspace/fake/NoInstalledApplications.h"

namespace quellmar::platform {

namespace {

class NoApplications final : public ApplicationDirectory {
 public:
  std::optional<InstalledApplication> application(std::string_view) const override { return std::nullopt; }
  std::vector<std::pair<std::string, InstalledApplication>> applications() const override { return {}; }
};

}  // namespace

const ApplicationDirectory& noInstalledApplications() {
  static const NoApplications directory;
  return directory;
}

}  // namespace quellmar::platform
