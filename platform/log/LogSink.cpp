/*
 * Keeps the process-wide choice of sinks and sends each record to them in the logging thread. One
 * mutex covers both the choice and the delivery, so a sink must not log, attach or detach from
 * within its write(): that would lock the mutex a second time.
 */
#include "platform/log/LogSink.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/log/StderrLogSink.h"

namespace quellmar::platform {

namespace {

struct Routing {
  std::mutex mutex;
  // Never null, since setSystemLogSink() ignores a null sink; deliverLogRecord() relies on this.
  std::unique_ptr<LogSink> system = std::make_unique<StderrLogSink>();
  // Not owned: a sink has to be detached before it is destroyed.
  std::vector<LogSink*> attached;
};

// Never destroyed: threads may still log while the process exits.
Routing& routing() {
  static Routing* const instance = new Routing;
  return *instance;
}

}  // namespace

void setSystemLogSink(std::unique_ptr<LogSink> sink) {
  if (!sink) return;
  Routing& r = routing();
  std::scoped_lock lock(r.mutex);
  r.system = std::move(sink);
}

void attachLogSink(LogSink& sink) {
  Routing& r = routing();
  std::scoped_lock lock(r.mutex);
  r.attached.push_back(&sink);
}

void detachLogSink(LogSink& sink) {
  Routing& r = routing();
  std::scoped_lock lock(r.mutex);
  std::erase(r.attached, &sink);
}

void deliverLogRecord(const LogRecord& record) {
  Routing& r = routing();
  std::scoped_lock lock(r.mutex);
  if (r.attached.empty()) {
    r.system->write(record);
    return;
  }
  for (LogSink* sink : r.attached) sink->write(record);
}

}  // namespace quellmar::platform
