/*
 * Polls the pool every 5 ms until its work has returned or the patience runs out, then either
 * returns the status or ends the process on the spot.
 */
#include "app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/log/Logger.h"

namespace quellmar {

int endProcess(int status, platform::BlockingPool& blocking, std::chrono::milliseconds patience) {
  blocking.requestStopAll();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (blocking.unfinished() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (blocking.unfinished() == 0) return status;
  platform::Logger::app().info("Ending with {} blocking calls still under way", blocking.unfinished());
  // _Exit flushes no stdio buffers, so without this line buffered output could be lost.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace quellmar
