/*
 * Recognises two quick taps of one modifier from raw input events. A flag change starts a press,
 * ends one through `release`, or marks a chord with another modifier. `release` decides whether
 * the press was a tap and whether it completes a pair with the tap before. Interruptions are noted
 * by their time and key presses show as a changed key-down count, so either can void a press when
 * it ends.
 */
#include "desktop/ModifierTapMonitor.h"

#include "platform/concurrency/MainThread.h"
#include "platform/input/ModifierBits.h"

namespace quellmar {

using platform::elapsed;
using platform::EventTime;

ModifierTapMonitor::ModifierTapMonitor(platform::RawInputMonitor& input) : input_(input) {}

ModifierTapMonitor::~ModifierTapMonitor() { stop(); }

void ModifierTapMonitor::setModifier(TapModifier modifier) {
  platform::assertMainThread();
  modifier_ = modifier;
  isDown_ = false;
  pressedAt_.reset();
  lastTapAt_.reset();
}

void ModifierTapMonitor::addMonitors(platform::RawEventMask mask, platform::RawInputMonitor::Handler handler) {
  platform::assertMainThread();
  if (const auto monitor = input_.addMonitor(mask, std::move(handler))) monitors_.push_back(*monitor);
}

void ModifierTapMonitor::stop() {
  platform::assertMainThread();
  for (const auto monitor : monitors_) input_.removeMonitor(monitor);
  monitors_.clear();
  isDown_ = false;
  pressedAt_.reset();
  lastTapAt_.reset();
}

platform::RawInputMonitor::Handler ModifierTapMonitor::flagsChangedHandler() {
  return [this](const platform::RawInputEvent& event) { handleFlagsChanged(event); };
}

platform::RawInputMonitor::Handler ModifierTapMonitor::interruptionHandler() {
  return [this](const platform::RawInputEvent& event) { noteInterruption(event); };
}

void ModifierTapMonitor::reset() {
  isDown_ = false;
  pressedAt_.reset();
  lastTapAt_.reset();
}

void ModifierTapMonitor::handleFlagsChanged(const platform::RawInputEvent& event) {
  platform::assertMainThread();
  const std::uint32_t mask = flagMask(modifier_);
  const std::uint32_t others = platform::EventFlag::all & ~mask;
  if (event.flags & others) {
    reset();
    isChording_ = true;
    return;
  }
  const bool down = (event.flags & mask) != 0;
  if (isChording_) {
    // A chord lasts until no modifier is down; otherwise letting its keys go one by one could look
    // like a press of the watched one.
    if (event.flags & platform::EventFlag::all) return;
    isChording_ = false;
  } else if (down) {
    // A further report while the modifier is held must not move the press time, or a long hold
    // could pass as a tap.
    if (isDown_) return;
    pressedAt_ = event.time;
    keysAtPress_ = input_.keyDownCount();
    isDown_ = true;
    forgetStaleInterruption(event.time);
    return;
  }
  release(event.time);
}

void ModifierTapMonitor::release(EventTime now) {
  if (!isDown_) return;
  const std::uint32_t keys = input_.keyDownCount();
  // Pressed at 1000 ms and released at 1350 is still a tap; released at 1351 it is not, and the
  // tap before it is forgotten too.
  const bool voided = !pressedAt_ || interruptedSince(*pressedAt_) || keys != keysAtPress_ ||
                      elapsed(*pressedAt_, now) > holdLimit;
  if (voided) {
    reset();
    return;
  }
  // The gap runs from release to release, so it includes the second hold: after a tap that ended
  // at 1350 ms, the second must end by 1750.
  const bool completesPair = lastTapAt_ && elapsed(*lastTapAt_, now) <= gapLimit && !interruptedSince(*lastTapAt_) &&
                             keys == keysAtLastTap_;
  if (completesPair) {
    // Cleared before the callback runs, so a third tap starts a new pair; a pair made during a
    // keyboard grab is used up as well.
    reset();
    // No secure input on this desktop: while a locker or password prompt
    // holds the keyboard, taps are not meant for us.
    if (onDoubleTap && !input_.isKeyboardGrabbedElsewhere()) onDoubleTap();
    return;
  }
  // A tap that completes no pair becomes the first of the next one.
  lastTapAt_ = now;
  keysAtLastTap_ = keys;
  isDown_ = false;
}

void ModifierTapMonitor::noteInterruption(const platform::RawInputEvent& event) {
  platform::assertMainThread();
  interruptedAt_ = event.time;
}

bool ModifierTapMonitor::interruptedSince(EventTime since) const {
  // An interruption at the very time of `since` counts.
  return interruptedAt_ && elapsed(since, *interruptedAt_).count() >= 0;
}

void ModifierTapMonitor::forgetStaleInterruption(EventTime pressedAt) {
  if (!interruptedAt_) return;
  const auto age = elapsed(*interruptedAt_, pressedAt);
  // The bound is 350 + 400 = 750 ms. A negative age, an interruption that reads as later than this
  // press, is dropped as well.
  if (age.count() < 0 || age > holdLimit + gapLimit) interruptedAt_.reset();
}

}  // namespace quellmar
