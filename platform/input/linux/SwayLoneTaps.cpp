/*
 * Turns sway's binding events into flagsChanged events for the installed monitors. The first
 * monitor that asks for flag changes gets the modifier keys bound over IPC, each to a nop command
 * whose text carries the key's flag. handleBinding recognises that text and calls the matching
 * monitors twice, with the flag and then with zero. The bound_ list holds the bindings sway has
 * accepted, and it decides whether to bind, to bind again after a reload or to ignore an event.
 */
#include "platform/input/linux/SwayLoneTaps.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/concurrency/MainThread.h"
#include "platform/input/ModifierBits.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

// What the nop of each tap binding says, followed by the key's flag.
constexpr std::string_view tapToken = "quellmar-tap-";

// The virtual key codes of the modifier keys, with their flags.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 8> modifierCodes{{
    {56, EventFlag::shift},
    {60, EventFlag::shift},
    {59, EventFlag::control},
    {62, EventFlag::control},
    {58, EventFlag::option},
    {61, EventFlag::option},
    {55, EventFlag::command},
    {54, EventFlag::command},
}};

}  // namespace

SwayLoneTaps::SwayLoneTaps(SwayIpc& ipc, const KeyboardMap& keyboard) : ipc_(ipc), keyboard_(keyboard) {
  bindings_ = ipc_.onEvent(SwayEvent::binding, [this](const nlohmann::json& event) { handleBinding(event); });
  // sway announces a configuration reload as a workspace event whose change is "reload". The list
  // is cleared without unbinding, because the reload has already dropped the bindings themselves.
  reloads_ = ipc_.onEvent(SwayEvent::workspace, [this](const nlohmann::json& event) {
    if (event.value("change", std::string()) != "reload" || bound_.empty()) return;
    bound_.clear();
    bind();
  });
}

SwayLoneTaps::~SwayLoneTaps() { unbind(); }

std::vector<SwayLoneTaps::ModifierKey> SwayLoneTaps::modifierKeys(const KeyboardMap& keyboard) {
  std::vector<ModifierKey> keys;
  for (const auto& [code, flag] : modifierCodes)
    if (const auto keycode = keyboard.nativeKeycode(code)) keys.push_back({*keycode, flag});
  return keys;
}

bool SwayLoneTaps::hasFlagsMonitor() const {
  return std::ranges::any_of(monitors_, [](const auto& entry) {
    return (entry.second.first & maskOf(RawEventKind::flagsChanged)) != 0;
  });
}

std::optional<RawMonitorRef> SwayLoneTaps::addMonitor(RawEventMask mask, Handler handler) {
  assertMainThread();
  if (!ipc_.isConnected()) return std::nullopt;
  // The flags monitors share one set of bindings, so nothing is bound while bound_ has entries. A
  // failure returns before the monitor is stored, so there is nothing to remove afterwards.
  if ((mask & maskOf(RawEventKind::flagsChanged)) && bound_.empty() && !bind()) return std::nullopt;
  const auto ref = nextRef_++;
  monitors_.emplace(ref, std::pair(mask, std::move(handler)));
  return RawMonitorRef{ref};
}

void SwayLoneTaps::removeMonitor(RawMonitorRef monitor) {
  assertMainThread();
  monitors_.erase(static_cast<std::uint64_t>(monitor));
  if (!hasFlagsMonitor()) unbind();
}

bool SwayLoneTaps::bind() {
  const auto keys = modifierKeys(keyboard_);
  for (const auto& key : keys) {
    auto bound = ipc_.command(fmt::format("bindcode --release {} nop {}{:x}", key.keycode, tapToken, key.flag));
    if (!bound) {
      Logger::app().error("sway refused the binding of the modifier key {}: {}", key.keycode, bound.error());
      // At this point bound_ holds just the keys accepted before the refused one, so this takes
      // back the partial set.
      unbind();
      return false;
    }
    bound_.push_back(key);
  }
  return !bound_.empty();
}

void SwayLoneTaps::unbind() {
  for (const auto& key : bound_) (void)ipc_.command(fmt::format("unbindcode --release {}", key.keycode));
  bound_.clear();
}

EventTime SwayLoneTaps::now() const {
  // The count is cut to 32 bits, so it wraps to zero after about 49.7 days.
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  return EventTime{static_cast<std::uint32_t>(since.count())};
}

void SwayLoneTaps::handleBinding(const nlohmann::json& event) {
  if (event.value("change", std::string()) != "run") return;
  const auto command = event.value("binding", nlohmann::json::object()).value("command", std::string());
  const auto found = std::ranges::find_if(bound_, [&command](const ModifierKey& key) {
    return command == fmt::format("nop {}{:x}", tapToken, key.flag);
  });
  if (found == bound_.end()) return;
  const EventTime at = now();
  // The flag is copied into this list before a handler runs. A handler that removes the last flags
  // monitor empties bound_, which leaves found dangling.
  for (const std::uint32_t flags : {found->flag, 0u}) {
    const RawInputEvent tap{RawEventKind::flagsChanged, at, flags};
    // A copy: a handler may remove monitors.
    const auto monitors = monitors_;
    // The lookup in monitors_ skips a monitor that an earlier handler has removed since the copy
    // was made.
    for (const auto& [ref, entry] : monitors)
      if ((entry.first & maskOf(RawEventKind::flagsChanged)) && monitors_.contains(ref)) entry.second(tap);
  }
}

}  // namespace quellmar::platform
