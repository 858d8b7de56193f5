/*
 * Registers hot keys as X key grabs and runs their handlers from the connection's key events.
 * registerHotKey has grab take a combination in each lock variant, and the resulting Grab is
 * stored with the registration. handle matches a press against the stored grabs, marks the
 * registration as down, and runs the handlers when the key is released. A keymap change sends all
 * registrations through regrabAll, since key codes and modifier masks may both differ afterwards.
 */
#include "platform/input/linux/X11HotKeys.h"

#include <algorithm>

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {

X11HotKeys::X11HotKeys(XInputConnection& connection, XkbKeyboardMap& keyboard)
    : connection_(connection), keyboard_(keyboard) {
  keymapWatch_ = keyboard.observeKeymapChanges([this] { regrabAll(); });
  connection.addListener([this](const xcb_generic_event_t& event) { handle(event); });
}

X11HotKeys::~X11HotKeys() {
  for (const auto& registration : registrations_)
    if (registration.grab) ungrab(*registration.grab);
  xcb_flush(connection_.get());
}

std::expected<HotKeyRef, HotKeyStatus> X11HotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                  std::uint32_t modifiers, HotKeyId id) {
  assertMainThread();
  auto grabbed = grab(virtualKeyCode, modifiers);
  if (!grabbed) return std::unexpected(grabbed.error());
  const auto ref = HotKeyRef{nextRef_++};
  registrations_.push_back({ref, virtualKeyCode, modifiers, id, *grabbed});
  return ref;
}

void X11HotKeys::unregisterHotKey(HotKeyRef hotKey) {
  assertMainThread();
  const auto found = std::ranges::find(registrations_, hotKey, &Registration::ref);
  if (found == registrations_.end()) return;
  if (found->grab) ungrab(*found->grab);
  // ungrab only queues its requests; without the flush the combination could stay taken for other
  // clients.
  xcb_flush(connection_.get());
  registrations_.erase(found);
}

// Builds each union of the lock masks by doubling the list once per lock. With Caps Lock 0x02, Num
// Lock 0x10 and no Scroll Lock, {0} becomes {0, 0x02} and then {0, 0x02, 0x10, 0x12}. A zero mask,
// or one already in the list, is skipped, so no variant appears twice.
std::vector<std::uint16_t> X11HotKeys::lockVariants() const {
  const auto& masks = keyboard_.masks();
  std::vector<std::uint16_t> variants{0};
  for (const std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), masks.numLock, masks.scrollLock}) {
    if (!lock || std::ranges::find(variants, lock) != variants.end()) continue;
    // The size is fixed beforehand, because the loop appends to the list it reads.
    const std::size_t count = variants.size();
    for (std::size_t i = 0; i < count; ++i) variants.push_back(variants[i] | lock);
  }
  return variants;
}

std::expected<X11HotKeys::Grab, HotKeyStatus> X11HotKeys::grab(std::uint32_t virtualKeyCode, std::uint32_t modifiers) {
  if (connection_.isLost()) return std::unexpected(HotKeyStatusCode::connectionLost);
  const auto keycode = keyboard_.keycodeOf(virtualKeyCode);
  const auto mask = keyboard_.xMask(modifiers);
  if (!keycode || !mask) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  const Grab wanted{*keycode, *mask};
  // The server lets a client grab its own combination twice; Carbon does not.
  if (std::ranges::find(registrations_, std::optional(wanted), &Registration::grab) != registrations_.end())
    return std::unexpected(HotKeyStatusCode::hotKeyExists);

  xcb_connection_t* c = connection_.get();
  const auto variants = lockVariants();
  std::vector<xcb_void_cookie_t> cookies;
  // All requests go out before the first reply is awaited, so the variants share about one round
  // trip instead of taking one each.
  for (const std::uint16_t variant : variants)
    cookies.push_back(xcb_grab_key_checked(c, 0, connection_.root(), wanted.mask | variant, wanted.keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  std::optional<HotKeyStatus> refusal;
  std::vector<std::uint16_t> held;
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookies[i]));
    if (!error) {
      held.push_back(variants[i]);
    } else if (!refusal) {
      // XCB_ACCESS means that another client holds the combination. The first refusal decides the
      // status.
      refusal = error->error_code == XCB_ACCESS ? HotKeyStatusCode::hotKeyExists : HotKeyStatusCode::hotKeyInvalid;
    }
  }
  // Waiting for the checks reads the socket, which can move key events into xcb's own queue, where
  // polling the descriptor no longer shows them.
  connection_.scheduleDrain();
  // On a broken connection xcb_request_check returns no error, so the variants above would look
  // granted.
  if (connection_.isLost()) return std::unexpected(HotKeyStatusCode::connectionLost);
  if (refusal) {
    // A hot key is held in all its variants or in none, so the granted ones are given back.
    for (const std::uint16_t variant : held) xcb_ungrab_key(c, wanted.keycode, connection_.root(), wanted.mask | variant);
    xcb_flush(c);
    return std::unexpected(*refusal);
  }
  return wanted;
}

void X11HotKeys::ungrab(const Grab& grab) {
  for (const std::uint16_t variant : lockVariants())
    xcb_ungrab_key(connection_.get(), grab.keycode, connection_.root(), grab.mask | variant);
}

void X11HotKeys::regrabAll() {
  // The lock masks may have moved with the keymap: release every variant
  // the old keymap could have taken before taking them anew.
  for (auto& registration : registrations_) {
    // The any-modifier mask also releases other registrations on the same key, so everything is
    // released in this loop before the next one grabs again. Clearing grab also keeps the
    // duplicate check in grab from matching old entries.
    if (registration.grab)
      xcb_ungrab_key(connection_.get(), registration.grab->keycode, connection_.root(), XCB_MOD_MASK_ANY);
    registration.grab.reset();
    registration.isDown = false;
  }
  for (auto& registration : registrations_) {
    auto grabbed = grab(registration.virtualKeyCode, registration.modifiers);
    if (grabbed) {
      registration.grab = *grabbed;
    } else {
      // The registration stays in the list without a grab, so the next keymap change tries it
      // again.
      Logger::app().error("Could not register hot key, it may be taken: {}", grabbed.error());
    }
  }
}

void X11HotKeys::handle(const xcb_generic_event_t& event) {
  // The top bit only marks events sent by another client through SendEvent.
  const std::uint8_t type = event.response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
  const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
  if (type == XCB_KEY_RELEASE) {
    // Modifiers may be let go first: the key's release ends its press, and
    // the grab. The press fires only now: while the grab lasts, the focused
    // application holds itself unfocused (its window got a FocusOut), so its
    // focused field could not be found.
    std::optional<HotKeyId> released;
    for (auto& registration : registrations_)
      if (registration.grab && registration.grab->keycode == key.detail && std::exchange(registration.isDown, false))
        released = registration.id;
    // Handlers run after the loop, on a copied id, so they can change registrations_ without
    // upsetting the iteration.
    if (released) runHandlers(*released);
    return;
  }
  const auto& masks = keyboard_.masks();
  const std::uint16_t locks = XCB_MOD_MASK_LOCK | masks.numLock | masks.scrollLock;
  // Only the modifiers a grab can name: pointer buttons and the group do not count.
  const std::uint16_t held = key.state & 0xFF & ~locks;
  const auto found = std::ranges::find(registrations_, std::optional(Grab{key.detail, held}), &Registration::grab);
  if (found == registrations_.end()) return;
  found->isDown = true;
}

}  // namespace quellmar::platform
