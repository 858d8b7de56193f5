#pragma once

#include <map>
#include <vector>

#include "platform/input/RawInputMonitor.h"

namespace quellmar::platform {

// A raw monitor fed by timed scripts: each step happens at a server time
// and reaches the monitors whose mask takes it, as the desktop would send it.
class FakeRawInputMonitor final : public RawInputMonitor {
 public:
  struct Step {
    enum class Kind { flags, mouseDown, keyDown };
    Kind kind = Kind::flags;
    std::uint32_t at_ms = 0;
    // For flags steps: the EventFlag bits held after the step.
    std::uint32_t flags = 0;
  };

  static Step flagsAt(std::uint32_t at_ms, std::uint32_t flags) { return {Step::Kind::flags, at_ms, flags}; }
  static Step clickAt(std::uint32_t at_ms) { return {Step::Kind::mouseDown, at_ms, 0}; }
  static Step keyAt(std::uint32_t at_ms) { return {Step::Kind::keyDown, at_ms, 0}; }

  void play(const std::vector<Step>& script);
  void setKeyboardGrabbedElsewhere(bool grabbed) { grabbedElsewhere_ = grabbed; }
  // Refuses every monitor from now on, as a lost server does.
  void refuseMonitors() { refusing_ = true; }
  std::size_t monitorCount() const { return monitors_.size(); }

  std::optional<RawMonitorRef> addMonitor(RawEventMask mask, Handler handler) override;
  void removeMonitor(RawMonitorRef monitor) override;
  std::uint32_t keyDownCount() const override { return keyDowns_; }
  bool isKeyboardGrabbedElsewhere() override { return grabbedElsewhere_; }

 private:
  void deliver(const RawInputEvent& event);

  std::map<std::uint64_t, std::pair<RawEventMask, Handler>> monitors_;
  std::uint64_t nextRef_ = 1;
  std::uint32_t keyDowns_ = 0;
  bool grabbedElsewhere_ = false;
  bool refusing_ = false;
};

}  // namespace quellmar::platform
