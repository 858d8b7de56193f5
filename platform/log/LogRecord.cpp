/*
 * Looks up the written name of a log level in a small table; a level added to the enum needs a row
 * here, or it is rendered as "info".
 */
#include "platform/log/LogRecord.h"

#include <array>
#include <utility>

namespace quellmar::platform {

namespace {
constexpr std::array<std::pair<LogLevel, std::string_view>, 2> levelNames{{
    {LogLevel::info, "info"},
    {LogLevel::error, "error"},
}};
}  // namespace

std::string_view rawValue(LogLevel level) {
  for (const auto& [candidate, name] : levelNames) {
    if (candidate == level) return name;
  }
  return "info";
}

}  // namespace quellmar::platform
