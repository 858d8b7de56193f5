#pragma once

#include <source_location>

namespace quellmar::platform {

// Whether the caller runs on the process's first thread: the one main()
// runs on, and with it the application's Qt event loop and the tests' own
// loops.
bool onMainThread();

// Stops the process with a line naming `where`: an object confined to the
// main thread was used from another.
[[noreturn]] void stopOffMainThread(std::source_location where);

// For objects confined to the main thread: in builds without NDEBUG, stops
// the process when called from any other thread.
inline void assertMainThread(std::source_location where = std::source_location::current()) {
#ifndef NDEBUG
  if (!onMainThread()) stopOffMainThread(where);
#else
  static_cast<void>(where);
#endif
}

}  // namespace quellmar::platform
