#include "desktop/TypingWatch.h"

#include "platform/concurrency/MainThread.h"

namespace quellmar::desktop {

TypingWatch::TypingWatch(platform::RawInputMonitor& input)
    : input_(input),
      monitor_(input.addMonitor(platform::maskOf(platform::RawEventKind::flagsChanged), [](const auto&) {})),
      start_(input.keyDownCount()) {
  platform::assertMainThread();
}

TypingWatch::~TypingWatch() {
  if (monitor_) input_.removeMonitor(*monitor_);
}

// Our own keys may be counted a moment after the user's: a key of the user's
// can then go unseen, never one of ours be taken for the user's.
bool TypingWatch::userTyped() const {
  platform::assertMainThread();
  return input_.keyDownCount() - start_ > own_ + (ignored_ ? ignored_() : 0);
}

}  // namespace quellmar::desktop
