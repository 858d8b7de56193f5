// Which directory systemApplicationDirectory() hands out.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/workspace/ApplicationDirectory.h"

namespace quellmar::platform {

namespace {
std::atomic<const ApplicationDirectory& (*)()> installed{nullptr};
}  // namespace

const ApplicationDirectory& systemApplicationDirectory() {
  if (const auto directory = installed.load(std::memory_order_acquire)) return directory();
  std::fputs("No application directory was installed before one was asked for.\n", stderr);
  std::abort();
}

void installSystemApplicationDirectory(const ApplicationDirectory& (*directory)()) {
  installed.store(directory, std::memory_order_release);
}

}  // namespace quellmar::platform
