#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace quellmar::platform {

// A function the composition root installs once, before any other thread
// runs, for code that may not name the adapter behind it. `Function` is a
// function type, as `SpellChecker&()`.
template <class Function>
class InstalledAtStart {
 public:
  // `what` names the installed thing in the message of a process that asks
  // for it before it was installed.
  explicit constexpr InstalledAtStart(const char* what) : what_(what) {}

  void install(Function* function) { function_.store(function, std::memory_order_release); }

  // The installed function; ends the process when none was installed.
  Function& get() const {
    if (Function* function = function_.load(std::memory_order_acquire)) return *function;
    std::fprintf(stderr, "No %s was installed before one was asked for.\n", what_);
    std::abort();
  }

 private:
  std::atomic<Function*> function_{nullptr};
  const char* what_;
};

}  // namespace quellmar::platform
