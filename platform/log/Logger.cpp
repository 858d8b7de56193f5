/*
 * Joins a formatted message with the logger's subsystem and category into a LogRecord and delivers
 * it before returning. A logger holds nothing but its two strings, which logging only reads, so
 * threads can share one without a lock of its own.
 */
#include "platform/log/Logger.h"

#include "platform/log/LogSink.h"

namespace quellmar::platform {

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::write(LogLevel level, std::string message) const {
  // The names are copied because the logger is used again; the message is moved.
  deliverLogRecord(LogRecord{level, subsystem_, category_, std::move(message)});
}

Logger makeLogger(std::string category) { return Logger(std::string(logSubsystem), std::move(category)); }

// Never destroyed, so that lines written while the process exits still find them.
const Logger& Logger::app() {
  static const Logger* const logger = new Logger(makeLogger("app"));
  return *logger;
}

const Logger& Logger::permissions() {
  static const Logger* const logger = new Logger(makeLogger("permissions"));
  return *logger;
}

const Logger& Logger::overlay() {
  static const Logger* const logger = new Logger(makeLogger("overlay"));
  return *logger;
}

}  // namespace quellmar::platform
