#pragma once

#include "platform/log/LogSink.h"

namespace quellmar::platform {

// A log sink that keeps nothing: the code under a fuzz target logs on
// most runs, millions of them.
struct DroppedLines final : LogSink {
  void write(const LogRecord&) override {}
};

}  // namespace quellmar::platform
