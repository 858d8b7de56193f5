/*
 * Follows the compositor's keymap over a private Wayland connection and answers key lookups from
 * it. The create function drives the chain with round trips: the registry announces the seat, the
 * seat reports a keyboard, the keyboard sends its keymap, and takeKeymap builds layout_. After
 * that a socket notifier calls dispatch, which runs the same listeners for later changes. Lookups
 * read layout_ without a check, because create returns an object only once a layout exists and
 * nothing clears it later.
 */
#include "platform/input/linux/SeatKeyboardMap.h"

#include <wayland-client.h>

#include <QSocketNotifier>

#include <cstring>

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {

struct SeatListeners {
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* self = static_cast<SeatKeyboardMap*>(data);
    // The first seat announced is used; others are passed over.
    if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    // Binding at most version 5 keeps out events that later versions add: an offer of 7 is bound
    // as 5, an offer of 3 as 3.
    self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(self->seat_, &seatListener, self);
  }
  static void globalRemoved(void*, wl_registry*, std::uint32_t) {}

  static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<SeatKeyboardMap*>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    // Capabilities can be announced again, so a keyboard is taken only when none is held. When it
    // goes away layout_ stays, and keys keep their last names.
    if (hasKeyboard && !self->keyboard_) {
      self->keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
    } else if (!hasKeyboard && self->keyboard_) {
      wl_keyboard_destroy(std::exchange(self->keyboard_, nullptr));
    }
  }
  static void seatName(void*, wl_seat*, const char*) {}

  static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto* self = static_cast<SeatKeyboardMap*>(data);
    if (const auto text = readKeymapText(format, fd, size); text && !self->takeKeymap(text->c_str()))
      Logger::app().error("The compositor's keymap does not compile");
  }
  // These events are not needed, but libwayland aborts on an event whose listener entry is null,
  // so each has an empty handler.
  static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
  static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t) {}
  static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static constexpr wl_registry_listener registryListener{global, globalRemoved};
  static constexpr wl_seat_listener seatListener{capabilities, seatName};
  static constexpr wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};
};

std::unique_ptr<SeatKeyboardMap> SeatKeyboardMap::create(std::chrono::milliseconds limit) {
  assertMainThread();
  std::unique_ptr<SeatKeyboardMap> self(new SeatKeyboardMap);
  // Needed before the round trips, since the keymap handler compiles with this context.
  self->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!self->context_) return nullptr;
  self->display_.reset(wl_display_connect(nullptr));
  if (!self->display_) return nullptr;
  self->registry_ = wl_display_get_registry(self->display_.get());
  wl_registry_add_listener(self->registry_, &SeatListeners::registryListener, self.get());
  // The globals, then the seat's capabilities, then the keyboard's keymap.
  for (int step = 0; step < 3; ++step)
    if (!roundtrip(self->display_.get(), limit)) return nullptr;
  if (!self->layout_) {
    Logger::app().info("The seat has no keyboard yet: keys are named from the default keymap until it has");
    if (!self->takeDefaultKeymap()) return nullptr;
  }
  // The raw pointer stays valid in the callback because the object owns the notifier and drops it
  // first on destruction.
  self->notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(self->display_.get()), QSocketNotifier::Read);
  QObject::connect(self->notifier_.get(), &QSocketNotifier::activated, [raw = self.get()] { raw->dispatch(); });
  return self;
}

SeatKeyboardMap::~SeatKeyboardMap() {
  // The notifier goes before the connection it watches, and the proxies before the display, which
  // is released with the members after this body. The null checks cover a create that gave up
  // midway.
  notifier_.reset();
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
}

bool SeatKeyboardMap::takeKeymap(const char* text) {
  XkbKeymapPtr keymap(
      xkb_keymap_new_from_string(context_.get(), text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  // The old layout is replaced only after both parts are built, so a bad keymap changes nothing.
  if (!keymap) return false;
  XkbStatePtr state(xkb_state_new(keymap.get()));
  if (!state) return false;
  layout_.emplace(std::move(keymap), std::move(state));
  fromSeat_ = true;
  // Raised after layout_ is in place, so observers that look up keys read the new keymap; counting
  // gives each keymap a distinct value.
  keymaps_.set(keymaps_.get() + 1);
  return true;
}

bool SeatKeyboardMap::takeDefaultKeymap() {
  XkbKeymapPtr keymap(xkb_keymap_new_from_names(context_.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  XkbStatePtr state(xkb_state_new(keymap.get()));
  if (!state) return false;
  layout_.emplace(std::move(keymap), std::move(state));
  return true;
}

void SeatKeyboardMap::dispatch() {
  wl_display* display = display_.get();
  if (wl_display_dispatch(display) < 0) {
    Logger::app().error("The connection to the compositor for its keymap broke; keys keep their names");
    // A broken socket stays readable, so an enabled notifier would keep firing.
    notifier_->setEnabled(false);
  }
}

std::optional<std::uint32_t> SeatKeyboardMap::virtualKeyCode(NativeKeycode keycode) const {
  assertMainThread();
  return layout_->virtualKeyCode(keycode);
}

std::optional<NativeKeycode> SeatKeyboardMap::nativeKeycode(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  return layout_->keycodeOf(virtualKeyCode);
}

std::string SeatKeyboardMap::keyText(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  return layout_->keyText(virtualKeyCode);
}

std::string SeatKeyboardMap::keySymbolName(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  return layout_->keySymbolName(virtualKeyCode);
}

Subscription SeatKeyboardMap::observeLayoutChanges(std::function<void()> observer) const {
  assertMainThread();
  return keymaps_.observe([observer = std::move(observer)](const std::uint64_t&) { observer(); });
}

}  // namespace quellmar::platform
