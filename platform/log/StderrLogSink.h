#pragma once

#include <string>

#include "platform/log/LogSink.h"

namespace quellmar::platform {

// Writes each line to standard error as "<subsystem> [<category>] <level>: <message>".
class StderrLogSink final : public LogSink {
 public:
  void write(const LogRecord& record) override;
};

std::string renderedLogLine(const LogRecord& record);

}  // namespace quellmar::platform
