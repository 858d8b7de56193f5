/*
 * Types key chords into a Wayland compositor over a private connection. connect finds the globals,
 * binds the seat and the chosen key device, and waits for the seat's keymap, from which loadLayout
 * builds the layout used to look keys up. press first takes in a changed keymap, then resolves the
 * whole chord, and only then sends key events through send. The two devices differ in who tracks
 * modifiers: for the virtual keyboard the layout's xkb state follows each key and is sent along,
 * while KWin's fake input gets bare key events.
 */
#include "platform/input/linux/WaylandSyntheticKeys.h"

#include "platform/concurrency/MainThread.h"
#include "platform/input/linux/ChordKeysyms.h"
#include "platform/input/linux/XkbLayout.h"
#include "platform/log/Logger.h"
#include "platform/util/linux/WaylandClient.h"

#include <fake-input-client.h>
#include <virtual-keyboard-unstable-v1-client.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace quellmar::platform {

namespace {

using namespace std::chrono_literals;

// Each of the three round trips in connect gets this limit separately, so connecting can take
// about three seconds when the compositor is slow.
constexpr auto connectLimit = 1s;
// The most a chord waits for the compositor to take it.
constexpr auto takenLimit = 200ms;
// xkbcommon's keycodes are the kernel's plus 8.
constexpr xkb_keycode_t evdevOffset = 8;

// Timestamp for virtual keyboard events. The protocol wants milliseconds on a clock of any base,
// so a monotonic clock cut to 32 bits will do, and it wraps about every 49.7 days.
std::uint32_t milliseconds() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

// The Wayland objects and the keymap state behind the keys. Members are destroyed in reverse
// order, so display, declared ahead of the protocol objects, is disconnected after they are gone.
// The listeners receive this object's address as their data, so it must not move once connect has
// run; that is why it lives on the heap.
struct WaylandSyntheticKeys::Connection {
  WaylandKeyDevice device;
  WaylandDisplayPtr display;
  WaylandOwned<wl_registry, wl_registry_destroy> registry;
  WaylandOwned<wl_seat, wl_seat_destroy> seat;
  WaylandOwned<wl_keyboard, wl_keyboard_destroy> keyboard;
  WaylandOwned<zwp_virtual_keyboard_manager_v1, zwp_virtual_keyboard_manager_v1_destroy> keyboardManager;
  WaylandOwned<zwp_virtual_keyboard_v1, zwp_virtual_keyboard_v1_destroy> virtualKeyboard;
  WaylandOwned<org_kde_kwin_fake_input, org_kde_kwin_fake_input_destroy> fakeInput;
  WaylandGlobal seatGlobal, keyboardManagerGlobal, fakeInputGlobal;
  XkbContextPtr context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
  // The seat's keymap as the compositor last sent it, and as we use it.
  std::string seatKeymap;
  std::optional<XkbLayout> layout;
  // What the virtual keyboard was last given.
  std::string uploadedKeymap;
  bool keymapChanged = false;

  static void announced(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& self = *static_cast<Connection*>(data);
    const std::string_view heard(interface);
    // A name of 0 stands for a global that was not announced. The first seat is kept when there
    // are several.
    if (heard == wl_seat_interface.name && self.seatGlobal.name == 0) self.seatGlobal = {name, version};
    else if (heard == zwp_virtual_keyboard_manager_v1_interface.name) self.keyboardManagerGlobal = {name, version};
    else if (heard == org_kde_kwin_fake_input_interface.name) self.fakeInputGlobal = {name, version};
  }
  // libwayland aborts when an event arrives for which the listener has no function, so events of
  // no interest get empty handlers, here and below.
  static void withdrawn(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener{announced, withdrawn};

  static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& self = *static_cast<Connection*>(data);
    // Capabilities can be announced again, for instance when a device is plugged in. The check
    // keeps the keyboard already held instead of making a second one.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !self.keyboard) {
      self.keyboard.reset(wl_seat_get_keyboard(seat));
      wl_keyboard_add_listener(self.keyboard.get(), &keyboardListener, data);
    }
  }
  static void seatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener seatListener{capabilities, seatName};

  static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto& self = *static_cast<Connection*>(data);
    auto text = readKeymapText(format, fd, size);
    // An unchanged text sets no flag, so a keymap that is merely sent again does not make
    // loadLayout rebuild the layout.
    if (text && *text != self.seatKeymap) {
      self.seatKeymap = std::move(*text);
      self.keymapChanged = true;
    }
  }
  static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
  static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t) {}
  static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
  static constexpr wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};

  // Returns an empty string on success, otherwise the reason for the failure. The globals are
  // checked after the first round trip, since the registry has announced them by then, and before
  // any of them is bound.
  std::string connect() {
    display.reset(wl_display_connect(nullptr));
    if (!display) return "There is no Wayland display to type keys on";
    registry.reset(wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &registryListener, this);
    if (!roundtrip(display.get(), connectLimit)) return "The Wayland compositor did not answer";
    if (seatGlobal.name == 0) return "The Wayland compositor has no seat to type keys on";
    switch (device) {
      case WaylandKeyDevice::virtualKeyboard:
        if (keyboardManagerGlobal.name == 0) return "The Wayland compositor offers no virtual keyboard";
        break;
      case WaylandKeyDevice::kdeFakeInput:
        if (fakeInputGlobal.name == 0) return "KWin does not let Quellmar type keys (org_kde_kwin_fake_input)";
        break;
    }
    // Binding the seat starts a chain that needs two round trips. The first brings the
    // capabilities, whose handler asks for the keyboard; the second brings that keyboard's keymap.
    seat.reset(bindGlobal<wl_seat>(registry.get(), seatGlobal, wl_seat_interface, 1));
    wl_seat_add_listener(seat.get(), &seatListener, this);
    switch (device) {
      case WaylandKeyDevice::virtualKeyboard:
        keyboardManager.reset(bindGlobal<zwp_virtual_keyboard_manager_v1>(
            registry.get(), keyboardManagerGlobal, zwp_virtual_keyboard_manager_v1_interface, 1));
        virtualKeyboard.reset(
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager.get(), seat.get()));
        break;
      case WaylandKeyDevice::kdeFakeInput:
        // Version 4 is the one that added the keyboard_key request used in send.
        fakeInput.reset(
            bindGlobal<org_kde_kwin_fake_input>(registry.get(), fakeInputGlobal, org_kde_kwin_fake_input_interface, 4));
        // KWin ignores key requests from a client that has not authenticated, so this comes before
        // any key. The request has no reply.
        org_kde_kwin_fake_input_authenticate(fakeInput.get(), "Quellmar", "Pastes corrections into fields");
        break;
    }
    // The seat's capabilities, then its keyboard's keymap.
    if (!roundtrip(display.get(), connectLimit) || !roundtrip(display.get(), connectLimit))
      return "The Wayland compositor did not take Quellmar's keyboard";
    keymapChanged = true;
    if (!loadLayout()) return "No keyboard layout could be loaded";
    return {};
  }

  // The seat's keymap when it sent one xkbcommon reads, else the default
  // layout; a virtual keyboard is given it.
  bool loadLayout() {
    // The layout stays in use until the keymap handler reports a different text.
    if (!keymapChanged && layout) return true;
    keymapChanged = false;
    XkbKeymapPtr keymap;
    if (!seatKeymap.empty())
      keymap.reset(xkb_keymap_new_from_string(context.get(), seatKeymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS));
    // Without names, xkbcommon falls back to its default rules, model and layout. This covers both
    // a seat that sent no keymap and one whose text did not compile.
    if (!keymap) keymap.reset(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return false;
    // A fresh state has no modifiers down, which matches a keyboard on which nothing has been
    // pressed.
    XkbStatePtr state(xkb_state_new(keymap.get()));
    layout.emplace(std::move(keymap), std::move(state));
    if (virtualKeyboard) return upload();
    return true;
  }

  // Gives the layout's keymap to the virtual keyboard through an anonymous memory file, as the
  // protocol passes keymaps by descriptor. The text is written out from the compiled keymap, so
  // the compositor reads key codes the same way as the lookups here, even when the default layout
  // is in use.
  bool upload() {
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(layout->keymap(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    if (!text) return false;
    // The keyboard already has this keymap, so sending it again would change nothing.
    if (uploadedKeymap == text.get()) return true;
    // The size counts the terminating NUL, because a reader maps the file and treats it as a C
    // string.
    const std::size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("quellmar-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.get(), size) == static_cast<ssize_t>(size);
    if (written) zwp_virtual_keyboard_v1_keymap(virtualKeyboard.get(), XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                                                static_cast<std::uint32_t>(size));
    // libwayland duplicates the descriptor when the request is queued, so ours can be closed
    // before the request is flushed.
    close(fd);
    if (written) uploadedKeymap = text.get();
    return written;
  }

  // Sends one key event, queued until the next flush or round trip. Takes an xkb key code and
  // sends the kernel's: 38 goes out as 30. A virtual keyboard must also announce its modifiers
  // itself, so the xkb state is updated first and then serialized; after Control goes down, the
  // next key is read with Control depressed.
  void send(xkb_keycode_t keycode, bool down) {
    const auto evdev = keycode - evdevOffset;
    if (fakeInput) {
      org_kde_kwin_fake_input_keyboard_key(fakeInput.get(), evdev, down ? 1 : 0);
      return;
    }
    zwp_virtual_keyboard_v1_key(virtualKeyboard.get(), milliseconds(), evdev,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(layout->state(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    sendModifiers();
  }

  // KWin's keyboard is the user's: a modifier held there would join the
  // chord. Let every Shift, Control, Alt and Super key go and leave it up,
  // as on X11; a key that was not down takes no notice.
  void releaseFlagModifiers() {
    auto* keymap = layout->keymap();
    for (auto keycode = xkb_keymap_min_keycode(keymap); keycode <= xkb_keymap_max_keycode(keymap); ++keycode) {
      // Below 8 the unsigned subtraction in send would wrap to a huge key code.
      if (keycode < evdevOffset) continue;
      switch (layout->role(keycode)) {
        case XkbLayout::KeyRole::shift:
        case XkbLayout::KeyRole::control:
        case XkbLayout::KeyRole::option:
        case XkbLayout::KeyRole::command:
          send(keycode, false);
          break;
        default:
          break;
      }
    }
  }

  void sendModifiers() {
    auto* state = layout->state();
    zwp_virtual_keyboard_v1_modifiers(virtualKeyboard.get(), xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
  }
};

std::expected<std::unique_ptr<WaylandSyntheticKeys>, std::string> WaylandSyntheticKeys::create(
    WaylandKeyDevice device) {
  auto connection = std::make_unique<Connection>();
  connection->device = device;
  if (auto failed = connection->connect(); !failed.empty()) return std::unexpected(failed);
  // The constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<WaylandSyntheticKeys>(new WaylandSyntheticKeys(std::move(connection)));
}

WaylandSyntheticKeys::WaylandSyntheticKeys(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

// Defined here because Connection is an incomplete type in the header, and the unique_ptr needs
// the whole type to delete it.
WaylandSyntheticKeys::~WaylandSyntheticKeys() = default;

// Every key of the chord is looked up before the first event is sent, so a missing key fails with
// nothing typed and no modifier left down. For Control+V the order is Control down, V down, V up,
// Control up.
std::expected<void, SyntheticKeyError> WaylandSyntheticKeys::press(const KeyChord& chord) {
  assertMainThread();
  auto& c = *connection_;
  // A keymap the seat changed to meanwhile.
  if (!roundtrip(c.display.get(), takenLimit) || !c.loadLayout()) return std::unexpected(SyntheticKeyError::notSent);
  const auto key = c.layout->keycodeTyping(xkb_utf32_to_keysym(chord.character));
  std::vector<xkb_keycode_t> modifiers;
  for (const auto keysym : modifierKeysyms(chord.modifiers)) {
    const auto modifier = c.layout->keycodeTyping(keysym);
    if (!modifier) return std::unexpected(SyntheticKeyError::noKeyForCharacter);
    modifiers.push_back(*modifier);
  }
  if (!key) return std::unexpected(SyntheticKeyError::noKeyForCharacter);
  // A virtual keyboard has its own modifiers and needs no such step.
  if (c.fakeInput) c.releaseFlagModifiers();
  for (const auto modifier : modifiers) c.send(modifier, true);
  c.send(*key, true);
  c.send(*key, false);
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) c.send(*modifier, false);
  // Requests are only queued until now. The round trip flushes them and waits until the compositor
  // has processed them.
  if (!roundtrip(c.display.get(), takenLimit)) {
    Logger::app().error("The Wayland compositor did not take the keys: {}",
                        std::strerror(wl_display_get_error(c.display.get())));
    return std::unexpected(SyntheticKeyError::notSent);
  }
  return {};
}

}  // namespace quellmar::platform
