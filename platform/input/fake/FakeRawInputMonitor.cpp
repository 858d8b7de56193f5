/*
 * Plays a script in order and without waiting, each step's at_ms serving only as the event's time.
 * Flags and mouse steps pass through deliver to the monitors whose mask matches, in order of their
 * refs; key steps only raise the count.
 */
#include "platform/input/fake/FakeRawInputMonitor.h"

namespace quellmar::platform {

void FakeRawInputMonitor::play(const std::vector<Step>& script) {
  for (const Step& step : script) {
    const EventTime time{step.at_ms};
    switch (step.kind) {
      case Step::Kind::flags:
        deliver({RawEventKind::flagsChanged, time, step.flags});
        break;
      case Step::Kind::mouseDown:
        deliver({RawEventKind::mouseDown, time, 0});
        break;
      case Step::Kind::keyDown:
        ++keyDowns_;
        break;
    }
  }
}

void FakeRawInputMonitor::deliver(const RawInputEvent& event) {
  // A copy: a handler may add or remove monitors while it runs.
  const auto monitors = monitors_;
  // A monitor removed by a handler during this loop still gets the current event, and one added
  // first gets the next.
  for (const auto& [ref, entry] : monitors)
    if (entry.first & maskOf(event.kind)) entry.second(event);
}

std::optional<RawMonitorRef> FakeRawInputMonitor::addMonitor(RawEventMask mask, Handler handler) {
  if (refusing_) return std::nullopt;
  const auto ref = nextRef_++;
  monitors_.emplace(ref, std::pair{mask, std::move(handler)});
  return RawMonitorRef{ref};
}

void FakeRawInputMonitor::removeMonitor(RawMonitorRef monitor) { monitors_.erase(static_cast<std::uint64_t>(monitor)); }

}  // namespace quellmar::platform
