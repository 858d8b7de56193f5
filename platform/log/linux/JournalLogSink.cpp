/*
 * Sends a record to the systemd journal as separate fields, and to standard error if the journal
 * call reports an error.
 */
#include "platform/log/linux/JournalLogSink.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

#include "platform/log/StderrLogSink.h"

namespace quellmar::platform {

void JournalLogSink::write(const LogRecord& record) {
  const int priority = record.level == LogLevel::error ? LOG_ERR : LOG_INFO;
  // The texts are passed as arguments, not as formats, so a percent sign in a message stays as it
  // is. The null pointer ends the list.
  const int result = sd_journal_send("MESSAGE=%s", record.message.c_str(), "PRIORITY=%i", priority,
                                     "SUBSYSTEM=%s", record.subsystem.c_str(), "CATEGORY=%s",
                                     record.category.c_str(), nullptr);
  if (result < 0) StderrLogSink().write(record);
}

}  // namespace quellmar::platform
