#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/LogSink.h"

namespace quellmar::platform {

// Collects every line logged, from any thread, while it lives; lines do
// not reach the system sink meanwhile.
class LogCapture final : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // The messages alone, in the order written.
  std::vector<std::string> messages() const;
  void clear();

  void write(const LogRecord& record) override;

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

}  // namespace quellmar::platform
