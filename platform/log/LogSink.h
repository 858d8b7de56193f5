#pragma once

#include <memory>

#include "platform/log/LogRecord.h"

namespace quellmar::platform {

// Receives every line the loggers write. Calls are serialised: a sink never
// sees two lines at once.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

// The sink of the running system (standard error until one is set).
void setSystemLogSink(std::unique_ptr<LogSink> sink);

// While at least one sink is attached, lines go to the attached sinks
// instead of the system sink. Detaching waits for a line being written.
void attachLogSink(LogSink& sink);
void detachLogSink(LogSink& sink);

// Hands `record` to the attached sinks, or to the system sink when none is.
void deliverLogRecord(const LogRecord& record);

}  // namespace quellmar::platform
