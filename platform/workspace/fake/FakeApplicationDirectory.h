/*
 * Serves a fixed list of applications from memory, so tests do not depend on what is installed on
 * the machine.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar::platform {

// A directory of the applications a test names, by identifier.
class FakeApplicationDirectory final : public ApplicationDirectory {
 public:
  explicit FakeApplicationDirectory(std::vector<std::pair<std::string, InstalledApplication>> applications)
      : applications_(std::move(applications)) {}

  std::optional<InstalledApplication> application(std::string_view identifier) const override;
  // Hands out a copy in the order the test gave, duplicates included, though the interface
  // promises no order.
  std::vector<std::pair<std::string, InstalledApplication>> applications() const override { return applications_; }

 private:
  std::vector<std::pair<std::string, InstalledApplication>> applications_;
};

}  // namespace quellmar::platform
