#pragma once

#include "platform/log/LogSink.h"

namespace quellmar::platform {

// Writes each line to the systemd journal with SUBSYSTEM and CATEGORY
// fields (nothing when no journal runs); a line a running journal refuses
// goes to standard error instead.
class JournalLogSink final : public LogSink {
 public:
  void write(const LogRecord& record) override;
};

}  // namespace quellmar::platform
