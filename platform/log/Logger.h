#pragma once

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/log/LogRecord.h"

namespace quellmar::platform {

inline constexpr std::string_view logSubsystem = "dev.kestrov.quellmar";

// A logger of one category. Every argument is written out in full (public);
// any thread may log.
class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::info, fmt::format(format, std::forward<Args>(args)...));
  }

  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::error, fmt::format(format, std::forward<Args>(args)...));
  }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

  // The shared loggers, each made on first use, once, whichever thread reads it first.
  static const Logger& app();
  static const Logger& permissions();
  static const Logger& overlay();

 private:
  void write(LogLevel level, std::string message) const;

  std::string subsystem_;
  std::string category_;
};

// A logger with the application's subsystem and `category`.
Logger makeLogger(std::string category);

}  // namespace quellmar::platform
