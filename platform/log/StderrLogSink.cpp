/*
 * Renders a record as one line of text and writes it to standard error.
 */
#include "platform/log/StderrLogSink.h"

#include <fmt/core.h>

#include <cstdio>

namespace quellmar::platform {

std::string renderedLogLine(const LogRecord& record) {
  return fmt::format("{} [{}] {}: {}", record.subsystem, record.category, rawValue(record.level), record.message);
}

void StderrLogSink::write(const LogRecord& record) {
  // The newline is joined on first, so that the whole line goes out in a single call.
  const std::string line = renderedLogLine(record) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quellmar::platform
