#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/TapModifier.h"
#include "platform/input/RawInputMonitor.h"

namespace quellmar {

// Fires `onDoubleTap` when the chosen modifier is tapped twice, quickly and
// alone. Times are the events' own; limits are inclusive. Main thread only.
class ModifierTapMonitor {
 public:
  explicit ModifierTapMonitor(platform::RawInputMonitor& input);
  ~ModifierTapMonitor();
  ModifierTapMonitor(const ModifierTapMonitor&) = delete;
  ModifierTapMonitor& operator=(const ModifierTapMonitor&) = delete;

  // Watches `modifier` from now on and forgets a press or tap in progress.
  void setModifier(TapModifier modifier);
  // Installs one raw monitor for `mask` with `handler`; a monitor that
  // cannot be made adds no token.
  void addMonitors(platform::RawEventMask mask, platform::RawInputMonitor::Handler handler);
  // Removes every monitor and forgets a press or tap in progress.
  void stop();

  void handleFlagsChanged(const platform::RawInputEvent& event);
  void noteInterruption(const platform::RawInputEvent& event);

  // The handlers the application installs with addMonitors; they reach this
  // monitor only while it is armed, and it disarms when destroyed.
  platform::RawInputMonitor::Handler flagsChangedHandler();
  platform::RawInputMonitor::Handler interruptionHandler();

  const std::chrono::milliseconds holdLimit{350};
  const std::chrono::milliseconds gapLimit{400};
  std::function<void()> onDoubleTap;

  TapModifier modifier() const { return modifier_; }
  const std::vector<platform::RawMonitorRef>& monitors() const { return monitors_; }
  bool isChording() const { return isChording_; }

 private:
  void reset();
  void release(platform::EventTime now);
  // An interruption more than a hold and a gap before a press can void
  // neither it nor its pair; dropping it keeps a click from weeks ago from
  // reading as new once the server's clock has wrapped.
  void forgetStaleInterruption(platform::EventTime pressedAt);
  bool interruptedSince(platform::EventTime since) const;

  platform::RawInputMonitor& input_;
  TapModifier modifier_ = TapModifier::command;
  std::vector<platform::RawMonitorRef> monitors_;
  bool isDown_ = false;
  std::optional<platform::EventTime> pressedAt_;
  std::optional<platform::EventTime> lastTapAt_;
  std::optional<platform::EventTime> interruptedAt_;
  std::uint32_t keysAtPress_ = 0;
  std::uint32_t keysAtLastTap_ = 0;
  bool isChording_ = false;
};

}  // namespace quellmar
