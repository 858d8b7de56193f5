#include <cstdio>

#include "platform/bundle/BuildInfo.h"
#include "platform/log/linux/SystemLog.h"

// The application shell comes with the application core; until then the
// executable only tells which build it is.
int main() {
  quellmar::platform::installSystemLogSink();
  namespace info = quellmar::platform::build_info;
  std::printf("%s %s (%s)\n", info::displayName, info::version, info::build);
  return 0;
}
