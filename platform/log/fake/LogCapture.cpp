/*
 * Keeps a copy of each record delivered between its construction and destruction. Its own mutex
 * lets one thread read or clear the records while others log.
 */
#include "platform/log/fake/LogCapture.h"

namespace quellmar::platform {

LogCapture::LogCapture() { attachLogSink(*this); }

// Detaching waits for the delivery lock, so no write() is running when the members are destroyed.
LogCapture::~LogCapture() { detachLogSink(*this); }

std::vector<LogRecord> LogCapture::records() const {
  std::scoped_lock lock(mutex_);
  return records_;
}

std::vector<std::string> LogCapture::messages() const {
  std::scoped_lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(records_.size());
  for (const LogRecord& record : records_) out.push_back(record.message);
  return out;
}

void LogCapture::write(const LogRecord& record) {
  std::scoped_lock lock(mutex_);
  records_.push_back(record);
}

void LogCapture::clear() {
  std::scoped_lock lock(mutex_);
  records_.clear();
}

}  // namespace quellmar::platform
