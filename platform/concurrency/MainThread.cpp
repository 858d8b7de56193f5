/*
 * Tells the main thread by comparing kernel identifiers, and ends the process with a located
 * message.
 */
#include "platform/concurrency/MainThread.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quellmar::platform {

// The first thread's identifier is the process's.
bool onMainThread() { return gettid() == getpid(); }

void stopOffMainThread(std::source_location where) {
  std::fprintf(stderr, "%s:%u: %s runs off the main thread, which it is confined to\n", where.file_name(),
               static_cast<unsigned>(where.line()), where.function_name());
  // Ends at once, without running destructors on the wrong thread.
  std::abort();
}

}  // namespace quellmar::platform
