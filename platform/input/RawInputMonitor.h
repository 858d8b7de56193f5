#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/input/EventTime.h"

namespace quellmar::platform {

enum class RawEventKind : std::uint8_t {
  // A modifier or lock key went down or up.
  flagsChanged = 1,
  // A mouse button (not the wheel) went down.
  mouseDown = 2,
};

// Which kinds a monitor receives, as bits of RawEventKind.
using RawEventMask = std::uint8_t;
constexpr RawEventMask maskOf(RawEventKind kind) { return static_cast<RawEventMask>(kind); }

struct RawInputEvent {
  RawEventKind kind = RawEventKind::flagsChanged;
  EventTime time;
  // The EventFlag bits of the Shift, Control, Alt and Super keys held once
  // this event happened; 0 for mouse events.
  std::uint32_t flags = 0;

  friend bool operator==(const RawInputEvent&, const RawInputEvent&) = default;
};

enum class RawMonitorRef : std::uint64_t {};

// Sees the keyboard and mouse of the whole session, whichever client has
// them, this application's windows included. Handlers run on the main thread
// in the order the server saw the events. Main thread only.
class RawInputMonitor {
 public:
  using Handler = std::function<void(const RawInputEvent&)>;

  RawInputMonitor(const RawInputMonitor&) = delete;
  RawInputMonitor& operator=(const RawInputMonitor&) = delete;
  virtual ~RawInputMonitor() = default;

  // None when the monitor cannot be made (the server is gone).
  virtual std::optional<RawMonitorRef> addMonitor(RawEventMask mask, Handler handler) = 0;
  virtual void removeMonitor(RawMonitorRef monitor) = 0;

  // How many keys other than modifier and lock keys went down in the session
  // up to the event being handled.
  virtual std::uint32_t keyDownCount() const = 0;

  // Whether another client holds the keyboard grabbed (a screen locker, a
  // password prompt): then nothing typed is meant for a trigger.
  virtual bool isKeyboardGrabbedElsewhere() = 0;

 protected:
  RawInputMonitor() = default;
};

}  // namespace quellmar::platform
