#pragma once

#include "TemporaryFolder.h"

#include <expected>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

namespace quellmar::testing {

// dbus-monitor on the session's accessibility bus, watching the method
// calls of AT-SPI interfaces ("org.a11y.atspi.Text"), so a test can tell
// which calls were made. Stopped with the object.
class BusMonitor {
 public:
  static std::expected<std::unique_ptr<BusMonitor>, std::string> start(const std::string& interface);
  static std::expected<std::unique_ptr<BusMonitor>, std::string> start(const std::vector<std::string>& interfaces);
  ~BusMonitor();

  // The method calls seen so far, one "member=Name" per call.
  std::string calls() const;

 private:
  BusMonitor() = default;
  TemporaryFolder folder_;
  pid_t pid_ = -1;
};

}  // namespace quellmar::testing
