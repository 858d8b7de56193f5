/*
 * Turns XInput 2 raw events from the shared connection into a count of key presses and into flags
 * and mouse-down events for the registered monitors. The first monitor selects raw events on the
 * root window and seeds the held modifiers from the server; removing the last one ends the
 * selection. Events enter through handle, and key events go on to keyChanged, which updates the
 * held keys, asks the server for its key state and delivers the new flags. The answer is picked up
 * at a later XInput event, before that event is handled, and takes out keys whose release was
 * missed.
 */
#include "platform/input/linux/X11RawMonitor.h"

#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include "platform/concurrency/MainThread.h"
#include "platform/input/ModifierBits.h"

namespace quellmar::platform {
namespace {

// The server packs its key state as one bit per keycode, lowest bit first: keycode 50 is byte 6,
// bit 2.
bool isDown(const xcb_query_keymap_reply_t& keys, xcb_keycode_t keycode) {
  return keys.keys[keycode / 8] & (1u << (keycode % 8));
}

std::uint32_t flagOf(XkbKeyboardMap::KeyRole role) {
  using Role = XkbKeyboardMap::KeyRole;
  switch (role) {
    case Role::shift:
      return EventFlag::shift;
    case Role::control:
      return EventFlag::control;
    case Role::option:
      return EventFlag::option;
    case Role::command:
      return EventFlag::command;
    case Role::ordinary:
    // A lock or AltGr key is still tracked as held, but adds no bit to the flags delivered.
    case Role::otherModifier:
      return 0;
  }
  return 0;
}

}  // namespace

X11RawMonitor::X11RawMonitor(XInputConnection& connection, XkbKeyboardMap& keyboard)
    : connection_(connection), keyboard_(keyboard) {
  // Listeners cannot be taken off the connection again, so this object must exist for as long as
  // the connection delivers events.
  connection.addListener([this](const xcb_generic_event_t& event) { handle(event); });
  connection.addLostListener([this] {
    monitors_.clear();
    held_.clear();
    healed_.clear();
    keyStateQuery_.reset();
  });
}

std::optional<RawMonitorRef> X11RawMonitor::addMonitor(RawEventMask mask, Handler handler) {
  assertMainThread();
  if (connection_.isLost()) return std::nullopt;
  if (!selected_) {
    // Selecting comes before seeding: a key pressed in between may then show up twice, which
    // keyChanged ignores, while the other order could miss it.
    if (!select(true)) return std::nullopt;
    selected_ = true;
    seedHeldKeys();
  }
  const auto ref = nextRef_++;
  monitors_.emplace(ref, std::pair{mask, std::move(handler)});
  return RawMonitorRef{ref};
}

void X11RawMonitor::removeMonitor(RawMonitorRef monitor) {
  assertMainThread();
  monitors_.erase(static_cast<std::uint64_t>(monitor));
  if (monitors_.empty() && selected_ && !connection_.isLost()) {
    select(false);
    selected_ = false;
    // Without raw events releases go unseen and these sets would go stale; the next first monitor
    // seeds them afresh.
    held_.clear();
    healed_.clear();
  }
}

bool X11RawMonitor::select(bool raw) {
  // The request expects the header followed directly by mask_len 32-bit words, so both lie in one
  // struct.
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{};
  mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
  mask.head.mask_len = 1;
  // Otherwise the bits stay zero, which ends this client's selection on the root window.
  if (raw)
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
  xcb_connection_t* c = connection_.get();
  XcbPtr<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_input_xi_select_events_checked(c, connection_.root(), 1, &mask.head)));
  connection_.scheduleDrain();
  return !error;
}

void X11RawMonitor::seedHeldKeys() {
  xcb_connection_t* c = connection_.get();
  const auto keys = replyOf<xcb_query_keymap_reply_t>(c, xcb_query_keymap_reply, xcb_query_keymap(c));
  connection_.scheduleDrain();
  held_.clear();
  healed_.clear();
  if (!keys) return;
  // X keycodes run from 8 to 255. The counter is an int because an 8-bit one would wrap to 0 and
  // never reach 256.
  for (int keycode = 8; keycode < 256; ++keycode) {
    const auto code = static_cast<xcb_keycode_t>(keycode);
    if (!isDown(*keys, code)) continue;
    const auto role = keyboard_.role(code);
    // Stamped with the current count, so the next question to the server counts these keys as
    // older than itself and can take them out.
    if (role != XkbKeyboardMap::KeyRole::ordinary) held_[code] = {flagOf(role), keyEvents_};
  }
}

void X11RawMonitor::handle(const xcb_generic_event_t& event) {
  // The top bit marks events another client sent with SendEvent; the type is in the other seven.
  const std::uint8_t type = event.response_type & 0x7f;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    // Core key events reach this connection only while one of its hot-key
    // grabs is active, and then the server sends it no raw events: modifiers
    // let go before the grabbed key would stay held for ever.
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (keyboard_.role(key.detail) != XkbKeyboardMap::KeyRole::ordinary)
      keyChanged(key.detail, type == XCB_KEY_PRESS, EventTime{key.time});
    return;
  }
  if (type != XCB_GE_GENERIC) return;
  const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (generic.extension != connection_.xinputOpcode()) return;
  if (keyStateQuery_) applyKeyState();
  // Raw key and raw button events share one layout, so detail is the keycode for the one and the
  // button number for the other.
  const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
  const EventTime time{raw.time};
  switch (generic.event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
      // A repeat is no new press and would raise the key-down count while a key is merely held.
      if (raw.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) return;
      keyChanged(static_cast<xcb_keycode_t>(raw.detail), generic.event_type == XCB_INPUT_RAW_KEY_PRESS, time);
      break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
      // Buttons 4 to 7 are the wheel.
      if (raw.detail <= 3 || raw.detail >= 8) deliver({RawEventKind::mouseDown, time, 0});
      break;
    default:
      break;
  }
}

void X11RawMonitor::keyChanged(xcb_keycode_t keycode, bool down, EventTime time) {
  // Ordinary keys count too: this number is the clock by which held keys and key state answers are
  // put in order.
  ++keyEvents_;
  const auto role = keyboard_.role(keycode);
  if (role == XkbKeyboardMap::KeyRole::ordinary) {
    if (down) ++keyDowns_;
    return;
  }
  // A release can come twice (XTEST clients send one for each key they
  // think down): only a change of the keys held is a flags event, and the
  // late release of a key the server's answer took out already.
  const bool healed = healed_.erase(keycode) > 0;
  // Say the release of Shift is late: the server's answer moves it from held_ to healed_ without
  // telling the monitors. When the release arrives, down and held are both false, but healed lets
  // it through, so the monitors get flags without Shift. A second release finds the key in neither
  // set and ends here.
  if (down == held_.contains(keycode) && !(healed && !down)) return;
  if (down) {
    held_[keycode] = {flagOf(role), keyEvents_};
  } else {
    held_.erase(keycode);
  }
  askKeyState();
  deliver({RawEventKind::flagsChanged, time, heldFlags()});
}

std::uint32_t X11RawMonitor::heldFlags() const {
  std::uint32_t flags = 0;
  for (const auto& [keycode, key] : held_) flags |= key.flag;
  return flags;
}

void X11RawMonitor::deliver(const RawInputEvent& event) {
  assertMainThread();
  // A copy: a handler may add or remove monitors.
  const auto monitors = monitors_;
  // Since this walks the copy, a monitor removed by an earlier handler still gets this event, and
  // one added by a handler starts with the next.
  for (const auto& [ref, entry] : monitors)
    if (entry.first & maskOf(event.kind)) entry.second(event);
}

void X11RawMonitor::askKeyState() {
  // One question at a time, because keyStateAskedAt_ belongs to the cookie that is pending.
  if (keyStateQuery_) return;
  keyStateQuery_ = xcb_query_keymap(connection_.get());
  keyStateAskedAt_ = keyEvents_;
  xcb_flush(connection_.get());
  // xcb may read events into its queue while it writes, where the socket notifier does not see
  // them.
  connection_.scheduleDrain();
}

void X11RawMonitor::applyKeyState() {
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  // Not here yet: the next raw event asks again.
  if (!xcb_poll_for_reply(connection_.get(), keyStateQuery_->sequence, &reply, &error)) return;
  // Reply or error, the question is settled, so a new one may be asked; an error leaves the held
  // keys as they are.
  keyStateQuery_.reset();
  XcbPtr<xcb_query_keymap_reply_t> keys(static_cast<xcb_query_keymap_reply_t*>(reply));
  XcbPtr<xcb_generic_error_t> failed(error);
  if (!keys) return;
  // A key that went down before the question and is up in the answer lost
  // its release; one that changed since is newer than the answer.
  std::erase_if(held_, [&](const auto& entry) {
    // With the question asked at count 12, a key held since 12 that is up in the answer goes,
    // while one held since 13 stays.
    const bool lost = entry.second.since <= keyStateAskedAt_ && !isDown(*keys, entry.first);
    if (lost) healed_.insert(entry.first);
    return lost;
  });
}

bool X11RawMonitor::isKeyboardGrabbedElsewhere() {
  if (connection_.isLost()) return false;
  xcb_connection_t* c = connection_.get();
  // Finds out by trying: the grab fails while another client has the keyboard, and a successful
  // one is given back at once. A status other than success, a frozen keyboard included, reads as
  // grabbed; no reply reads as not grabbed.
  const auto reply = replyOf<xcb_grab_keyboard_reply_t>(
      c, xcb_grab_keyboard_reply,
      xcb_grab_keyboard(c, 0, connection_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  connection_.scheduleDrain();
  if (!reply) return false;
  if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    return false;
  }
  return true;
}

}  // namespace quellmar::platform
