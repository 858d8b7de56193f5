#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/UserDefaults.h"

namespace quellmar::platform {

// Tells the user of a domain's problems, each kind at most once per run,
// holding them until a reporter is set.
class DefaultsProblems {
 public:
  void setReporter(UserDefaults::ProblemReporter reporter);

  // The settings file could not be read; it was kept at `keptAt`.
  void unreadableFile(const std::filesystem::path& keptAt);
  // A change could not be saved, for `reason`.
  void failedWrite(std::string_view reason);

 private:
  void report(std::u16string message);

  UserDefaults::ProblemReporter reporter_;
  std::vector<std::u16string> pending_;
  bool reportedUnreadable_ = false;
  bool reportedFailedWrite_ = false;
};

}  // namespace quellmar::platform
