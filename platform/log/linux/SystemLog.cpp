/*
 * Chooses between the journal and standard error by looking at the socket path, once, when the
 * sink is made.
 */
#include "platform/log/linux/SystemLog.h"

#include "platform/log/StderrLogSink.h"
#include "platform/log/linux/JournalLogSink.h"

namespace quellmar::platform {

std::unique_ptr<LogSink> makeSystemLogSink(const std::filesystem::path& socket) {
  // With an error code the check does not throw; a failed one counts as no socket.
  std::error_code error;
  if (std::filesystem::is_socket(socket, error)) return std::make_unique<JournalLogSink>();
  return std::make_unique<StderrLogSink>();
}

void installSystemLogSink() { setSystemLogSink(makeSystemLogSink()); }

}  // namespace quellmar::platform
