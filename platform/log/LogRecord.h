#pragma once

#include <string>
#include <string_view>

namespace quellmar::platform {

enum class LogLevel { info, error };

// The case name, as written into every rendered line.
std::string_view rawValue(LogLevel level);

// One line as a logger hands it to the sinks; `message` is already formatted.
struct LogRecord {
  LogLevel level = LogLevel::info;
  std::string subsystem;
  std::string category;
  std::string message;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

}  // namespace quellmar::platform
